// The first-generation card: the photo at the left, a bright gap, then the
// labelled lines; the issue-and-validity line and the number line last.
#include "layouts.h"

#include <algorithm>
#include <cmath>

namespace ocrelle {

bool FindOldIdTextLeft(RowsView g, LayoutRect& area)
{
    const int W = g.width;
    float A;
    const std::vector<float> P = TextAreaProfile(g, A);
    auto at = [&](int x) { return x >= 0 && x < W ? P[std::size_t(x)] : 0.0f; };
    const int r = W / 60, r2 = W / 200;
    for (int x = W / 60; x < 0.35 * W; ++x) {
        if (!(at(x) >= (8.0f / 9.0f) * A) || x < W / 4 + 20)
            continue;
        bool peak = true;
        for (int t = x - r; t <= x + r && peak; ++t)
            peak = !(at(t) > at(x));
        if (!peak)
            continue;
        double sum = 0;
        for (int t = x - r2; t <= x + r2; ++t)
            sum += at(t);
        if (sum / (2 * r2 + 1) > A) {
            area.Left = x;
            return true;
        }
    }
    area.Left = int(std::ceil(0.35 * W));
    return true;
}

bool FindOldIdPhoto(RowsView g, int L, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const int w0 = (L - 20) - 10, h0 = 4 * H / 7 - 10;
    const Stat ref = RectStats(g, 10, 10, w0, h0);
    auto edge = [&](Stat s, float k) { return (s.m < 1.5f * ref.m && s.v > k * ref.v) || s.v > (2.0f / 3.0f) * ref.v; };
    auto column = [&](int x) { return RectStats(g, 10, x, 1, h0); };
    auto row = [&](int y) { return RectStats(g, y, 10, w0, 1); };
    int xL = 10;
    for (; xL < 10 + 0.2 * w0 && !edge(column(xL), 1.0f / 3.0f); ++xL) {
    }
    int xR = L - 20;
    for (; xR > 10 + 0.6 * w0 && !edge(column(xR), 1.0f / 3.0f); --xR) {
    }
    int yT = 10;
    for (; yT < 10 + 0.2 * h0 && !edge(row(yT), 0.5f); ++yT) {
    }
    int yB = 4 * H / 7;
    if (edge(row(yB), 1.0f / 3.0f)) {
        // The photo runs past the preliminary box: follow it down to a bright flat row.
        for (++yB; yB < 6 * H / 8; ++yB) {
            const Stat s = row(yB);
            if (s.m > 1.5f * ref.m && s.v < 0.5f * ref.v)
                break;
        }
    } else {
        for (; yB > 10 + 0.9 * h0 && !edge(row(yB), 1.0f / 3.0f); --yB) {
        }
    }
    photo = {std::max(xL - 10, 10), std::max(yT - 10, 10), std::min(xR + 10, L - 5), std::min(yB + 5, 5 * H / 8)};
    // The same box turned about the card's centre: a card upside down has
    // its photo there, a card without photo is blank in both.
    const int w = photo.Right - photo.Left, h = photo.Bottom - photo.Top;
    const float m1 = RectStats(g, photo.Top, photo.Left, w, h).m;
    const float m2 = RectStats(g, H - photo.Bottom, W - photo.Right, w, h).m;
    return !(m1 - m2 > 30 || (m1 > 240 && m2 > 240));
}

int SetOldIdFields(CardLayout& Lay, int N, int W, int H)
{
    LayoutRect* L = Lay.TextLines;
    LayoutRect& name = Lay.NameRect;
    name = {L[0].Left - 7, std::max(L[0].Top - 10, 0), std::min(L[0].Right + 7, W - W / 12),
            std::min(L[0].Bottom + 10, L[1].Top - 10)};
    LayoutRect& sex = Lay.SexNationRect;
    sex = {L[1].Left - 7, std::max(L[1].Top - 7, name.Bottom), std::min(L[1].Right + 7, W - 10), L[1].Bottom + 7};
    LayoutRect& birth = Lay.BirthRect;
    birth = {L[2].Left - 7, std::max(L[2].Top - 7, sex.Bottom), std::min(L[2].Right + 7, W - 10), L[2].Bottom + 7};

    LayoutRect* A = Lay.AddressLines;
    int k = 0;
    for (int j = 3; j < N - 2; ++j) {
        // A gap above the line larger than the address line before it ends
        // the address; the last two lines are the issue and number lines.
        if (k > 0 && L[j].Top - A[k - 1].Bottom > A[k - 1].Bottom - A[k - 1].Top) {
            L[j] = L[N - 2];
            L[j + 1] = L[N - 1];
            N = j + 2;
            break;
        }
        if (k == 4) {
            Lay.AddressLineCount = k;
            return 3;
        }
        A[k] = {k == 0 ? std::min(L[j].Left - 7, birth.Left) : L[j].Left - 5, std::max(L[j].Top - 7, L[j - 1].Bottom + 3),
                std::min(L[j].Right + 15, W - 10), std::min(L[j].Bottom + 10, L[j + 1].Top - 3)};
        ++k;
    }
    Lay.AddressLineCount = k;
    if (k > 1)
        A[k - 1].Bottom = std::min(A[k - 1].Top + (A[0].Bottom - A[0].Top) + 1, L[N - 2].Top - 3);

    const LayoutRect& i = L[N - 2];
    LayoutRect& issue = Lay.IssueValidityRect;
    issue = {i.Left - 10, std::max(i.Top - 7, k > 0 ? A[k - 1].Bottom : 0), std::min(i.Right + 7, W - 5),
             std::min(i.Bottom + 7, H - 2)};
    LayoutRect& n = L[N - 1];
    n.Left -= 10;
    Lay.NumberRect = {n.Left, std::max(n.Top - 5, issue.Bottom), std::min(n.Right + 7, W - 10), std::min(n.Bottom + 7, H - 2)};
    Lay.TextLineCount = N;
    return 0;
}

int LayoutOldIdCard(WorkImage& image, CardLayout& Lay)
{
    if (const int r = StartCardLayout(image, Lay, CropOldIdCard))
        return r;
    const int W = image.width(), H = image.height();
    const RowsView g = grayView(image);
    LayoutRect area{0, 0, W - 1, H - 1};
    FindOldIdTextLeft(g, area);
    if (!FindOldIdPhoto(g, area.Left, Lay.PhotoRect))
        return 4;
    area.Left = std::min(area.Left, W / 3);
    for (LayoutRect& a : Lay.AddressLines)
        a = {};

    const int N = FindOldIdTextLines(g, area, Lay.TextLines, H / 30);
    Lay.TextLineCount = N;
    if (N < 5)
        return 3;
    return SetOldIdFields(Lay, ArrangeOldIdLines(Lay, N), W, H);
}

int ArrangeOldIdLines(CardLayout& Lay, int N)
{
    LayoutRect* L = Lay.TextLines;
    // Lines 2 and 3 both beside the upper photo: line 1 is a stray line,
    // unless it keeps the pitch of the lines around it (the block printed
    // higher on the card).
    int i = 2;
    while (i <= 4 && !(L[i].Bottom > 3 * Lay.PhotoRect.Bottom / 4))
        ++i;
    auto centre = [&](int k) { return (L[k].Top + L[k].Bottom) / 2; };
    const bool onPitch = N >= 4 && 3 * std::min(centre(1) - centre(0), centre(2) - centre(1)) >= 2 * (centre(3) - centre(2));
    if (i >= 4 && N >= 7 && !onPitch) {
        std::copy(L + 2, L + N, L + 1);
        --N;
    }
    // Surplus lines are taken out after the birth line.
    Lay.LinesCompacted = 0;
    if (N > 9) {
        const int d = (N - 4) / 2;
        std::copy(L + 3 + d, L + N, L + 3);
        N -= d;
        Lay.LinesCompacted = 1;
    }
    Lay.TextLineCount = N;
    return N;
}

} // namespace ocrelle
