#include "linefinder.h"

#include <algorithm>
#include <vector>

namespace ocrelle {
namespace {

constexpr int MaxCandidates = 200;
constexpr float NineSevenths = 9.0f / 7.0f;
constexpr float EightSevenths = 8.0f / 7.0f;

struct Stat {
    float m = 0, v = 0;
};

Stat rect(RowsView g, int top, int left, int width, int height)
{
    Stat s;
    RectMeanVariance(g, top, left, width, height, &s.m, &s.v);
    return s;
}

} // namespace

int FindMrzTextLines(RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    const int W = g.width, H = g.height;
    area.Top = std::clamp(area.Top, 0, H);
    area.Bottom = std::clamp(area.Bottom, area.Top, H);
    area.Left = std::clamp(area.Left, 0, W - 1);
    area.Right = std::clamp(area.Right, area.Left, W - 1);
    const int x0 = area.Left;

    // Row profile over the area's rows and columns; other rows keep 0.
    std::vector<float> mean(std::size_t(H), 0), var(std::size_t(H), 0);
    double sumM = 0, sumV = 0;
    for (int y = area.Top; y < area.Bottom; ++y) {
        RowSegmentMeanVariance(g, y, area.Left, area.Right, &mean[std::size_t(y)], &var[std::size_t(y)]);
        sumM += mean[std::size_t(y)];
        sumV += var[std::size_t(y)];
    }
    const int divisor = std::max(area.Bottom - area.Top, 1);
    const float Mbar = float(sumM / divisor), Vbar = float(sumV / divisor);

    // Candidates: rows no row of their window is darker than.
    const int k = H / 60;
    std::vector<int> candidates;
    for (int y = area.Top; y <= area.Bottom - H / 60 - 1; ++y) {
        bool darkest = true;
        for (int t = std::max(y - k, 5); t <= std::min(y + k, H - 1) && darkest; ++t)
            darkest = !(mean[std::size_t(t)] < mean[std::size_t(y)]);
        if (!darkest)
            continue;
        if (int(candidates.size()) == MaxCandidates)
            return 0;
        candidates.push_back(y);
    }

    int n = 0;
    const int width = W - x0;
    for (const int c : candidates) {
        if (n > 3)
            break;
        if (n > 0 && c <= lines[n - 1].Bottom - 10)
            continue;
        double avg = 0;
        const int a0 = std::max(c - H / 20 - 5, 0), a1 = std::min(c + H / 20 + 5, H - 1);
        for (int y = a0; y <= a1; ++y)
            avg += var[std::size_t(y)];
        const float avgVar = float(avg / (a1 - a0 + 1));

        // Vertical walk.
        float T;
        float bright = -1; // none
        int upLimit = H / 20, downLimit = H / 20 + 5;
        if (n == 0) {
            T = 0.875f * avgVar;
            bright = NineSevenths * Mbar;
        } else if (n <= 5) {
            T = 0.8f * avgVar;
            bright = EightSevenths * Mbar;
        } else {
            T = 0.875f * Vbar;
            downLimit = H / 20;
        }
        int top = c, bottom = c;
        if (var[std::size_t(c)] >= T) {
            do {
                if ((bright >= 0 && mean[std::size_t(top)] > bright) || top < 1 || c - top > upLimit)
                    break;
                --top;
            } while (var[std::size_t(top)] >= T);
            do {
                if ((bright >= 0 && mean[std::size_t(bottom)] > bright) || bottom >= H - 1 || bottom - c > downLimit)
                    break;
                ++bottom;
            } while (var[std::size_t(bottom)] >= T);
        }
        const int h = bottom - top;
        if (h <= minHeight)
            continue;

        // Horizontal extent from a column profile of the band.
        const int rightLimit = W - 1;
        std::vector<Stat> col(static_cast<std::size_t>(W));
        double cm = 0, cv = 0;
        for (int x = rightLimit; x >= x0; --x) {
            col[std::size_t(x)] = rect(g, top, x - 2, 3, h + 1);
            cm += col[std::size_t(x)].m;
            cv += col[std::size_t(x)].v;
        }
        const float avgColMean = float(cm / std::max(width, 1)), avgColVar = float(cv / std::max(width, 1));
        auto passes = [&](int x) { return col[std::size_t(x)].v >= avgColVar && col[std::size_t(x)].m <= avgColMean; };
        int right = rightLimit, left = x0, counted = 0;
        bool started = false;
        for (int x = W - 10; x >= x0; --x) {
            if (!started && passes(x)) {
                started = true;
                right = x;
                left = x;
                counted = 1;
                continue;
            }
            if (started && passes(x)) {
                ++counted;
                left = x;
            }
        }
        const Stat line = rect(g, top, left, right - left + 1, h + 1);
        if (n <= 3 && (left - area.Left >= width / 2 || right - left < W / 10))
            continue;
        bool good = line.v >= 0.75f * Vbar;
        if (top < 5)
            good = good && line.m > std::min((2.0f / 3.0f) * Mbar, 100.0f) && h > 19;
        if (!good || !(n < 7 || counted > 99))
            continue;
        const LayoutRect box{left, top, right, bottom};
        if (n == 0) {
            lines[n++] = box;
        } else if (top < lines[n - 1].Bottom) {
            if (n < 4 && left - area.Left > width / 4)
                continue;
            const LayoutRect& p = lines[n - 1];
            const Stat prev = rect(g, p.Top, p.Left, p.Right - p.Left + 1, p.Bottom - p.Top + 1);
            const float ratio = line.m > 0 ? prev.m / line.m : 0;
            if (ratio >= 1.1f || (ratio >= 0.9f && prev.v < line.v))
                lines[n - 1] = box;
        } else if (n < MaxTextLines) {
            lines[n++] = box;
        }
    }
    for (int i = 0; i < n; ++i)
        if (lines[i].Bottom <= lines[i].Top || lines[i].Right <= lines[i].Left)
            return -1;
    return n;
}

void SetMrzRects(CardLayout& L, int n, int W, int H)
{
    const LayoutRect P = L.TextLines[n - 2], Q = L.TextLines[n - 1];
    LayoutRect& num = L.NumberRect;
    num.Left = std::clamp(Q.Left - 20, 0, 10);
    num.Top = std::max(Q.Top - 30, P.Bottom + 20);
    num.Right = std::min(std::max(Q.Right + 20, W - 20), W - 1);
    num.Bottom = std::min(Q.Bottom + 20, H - 1);
    L.TextLines[n - 1] = num;
    LayoutRect& name = L.NameRect;
    name.Left = std::max(std::min(P.Left - 20, num.Left), 0);
    name.Top = std::max(P.Top - 20, 5);
    name.Right = std::min(std::max(num.Right, P.Right + 20), W - 1);
    name.Bottom = std::min(num.Top - 5, P.Bottom + 20);
    L.TextLines[n - 2] = name;
}

int LayoutMrzRegion(WorkImage& image, CardLayout& L)
{
    if (!image.loaded || (image.Header.BitCount != 8 && image.Header.BitCount != 24)) {
        ResetWorkImage(image);
        return 2;
    }
    const int W = image.width(), H = image.height();
    L.CardWidth = W;
    L.CardHeight = H;
    const LayoutRect area{5, 5, W - 5, H - 5};
    float m, v;
    RectMeanVariance(grayView(image), 5 + (H - 10) / 4, 5, W - 10, (H - 10) / 2, &m, &v);
    if (m > 245 || v < 100)
        return 4;
    const int n = FindMrzTextLines(grayView(image), area, L.TextLines, W / 100);
    L.TextLineCount = n;
    if (n < 2)
        return 3;
    SetMrzRects(L, n, W, H);
    return 0;
}

namespace {

struct FlatBorderScans {
    LayoutRect box;
    int leftFrom, leftTo, rightFrom, topFrom, bottomFrom;
};

void flatBorderPhoto(RowsView g, const FlatBorderScans& s, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const LayoutRect& B = s.box;
    const int pw = B.Right - B.Left, ph = B.Bottom - B.Top;
    const Stat ref = rect(g, 0, B.Left, pw, H - 10);
    auto border = [&](Stat st) { return st.m > ref.m && st.v < std::min(0.5f * ref.v, 1500.0f); };
    auto column = [&](int x) { return rect(g, B.Top, x, 1, ph); };
    auto row = [&](int y) { return rect(g, y, B.Left, pw, 1); };
    // Each scan ends one step past its range when it finds no border; none
    // looks outside the image.
    int xL = s.leftFrom;
    for (const int end = std::max(s.leftTo, 0); xL >= end && !border(column(xL)); --xL) {
    }
    int xR = s.rightFrom;
    for (const int end = std::min(B.Right, W - 1); xR <= end && !border(column(xR)); ++xR) {
    }
    int yT = s.topFrom;
    for (const int end = std::max(B.Top, 0); yT >= end && !border(row(yT)); --yT) {
    }
    int yB = s.bottomFrom;
    for (const int end = std::min(B.Bottom, H - 1); yB <= end && !border(row(yB)); ++yB) {
    }
    photo = {xL < 1 ? 0 : xL, yT < 1 ? 0 : yT, std::min(xR, W - 2), std::min(yB, H - 2)};
}

} // namespace

void FindPassportPhoto(RowsView g, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const LayoutRect B{int(0.03 * W), int(std::max(H - 0.58 * W, 0.0)), int(0.32 * W), int(std::max(H - 0.19 * W, 0.0))};
    const int pw = B.Right - B.Left, ph = B.Bottom - B.Top;
    flatBorderPhoto(g, {B, B.Left + pw / 7, std::max(B.Left - pw / 7, 0), B.Left + 6 * pw / 7, B.Top + ph / 8, B.Top + 7 * ph / 8},
                    photo);
}

void FindDrivePermitPhoto(RowsView g, int textRight, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const LayoutRect B{textRight - 5, 2 * H / 5, W - 5, H - 1};
    const int pw = B.Right - B.Left, ph = B.Bottom - B.Top;
    flatBorderPhoto(g, {B, B.Left + pw / 7, B.Left - pw / 7, B.Left + 4 * pw / 5, B.Top + ph / 5, B.Top + 7 * ph / 8}, photo);
}

int LayoutPassport(WorkImage& image, CardLayout& L)
{
    if (!image.loaded || image.Header.BitCount != 24) {
        ResetWorkImage(image);
        return 2;
    }
    if (!CropPassportPage(image, L.CardRect))
        return 3;
    const int W = image.width(), H = image.height();
    L.CardWidth = W;
    L.CardHeight = H;
    FindPassportPhoto(grayView(image), L.PhotoRect);
    const LayoutRect zone{10, int(std::max(double(L.PhotoRect.Bottom + 10), H - 0.18 * W)), W - 1, H - 10};
    float m, v;
    const int left = std::clamp(L.PhotoRect.Left, 0, W - 1);
    RectMeanVariance(grayView(image), zone.Top + (zone.Bottom - zone.Top) / 4, left, std::min(W - 11, W - left),
                     (zone.Bottom - zone.Top) / 2, &m, &v);
    if (m > 240 || v < 100)
        return 4;
    const int n = FindMrzTextLines(grayView(image), zone, L.TextLines, W / 100);
    L.TextLineCount = n;
    if (n < 2)
        return 3;
    SetMrzRects(L, n, W, H);
    return 0;
}

} // namespace ocrelle
