/*
 * Finds where the fields of a document lie by measuring brightness and variance on the gray image.
 * The layouts built on StartCardLayout straighten and crop first, so their later coordinates refer
 * to the cropped image; the zone image is only straightened. Where there is a photo, it comes
 * before the text lines, because its box limits the area handed to the line finder. CardLayout is
 * filled along the way, so after a non-zero result it may hold part of a layout.
 */
#include "layouts.h"

#include "deskew.h"

#include <algorithm>
#include <vector>

namespace ocrelle {

int StartCardLayout(WorkImage& image, CardLayout& L, bool (*crop)(WorkImage&, LayoutRect&))
{
    if (!image.loaded || image.Header.BitCount != 24) {
        ResetWorkImage(image);
        return 2;
    }
    // Every layout measures rows and columns: a page askew is turned
    // straight first.
    DeskewWorkImage(image);
    if (!crop(image, L.CardRect))
        return 3;
    L.CardWidth = image.width();
    L.CardHeight = image.height();
    return 0;
}

// Needs n of at least 2, since it reads the last two boxes. The padded rectangles also replace
// those boxes in TextLines, so a second call would pad them again.
void SetMrzRects(CardLayout& L, int n, int W, int H)
{
    const LayoutRect P = L.TextLines[n - 2], Q = L.TextLines[n - 1];
    LayoutRect& num = L.NumberRect;
    num.Left = std::clamp(Q.Left - 20, 0, 10);
    // With P.Bottom = 100 and Q.Top = 140 the number starts at max(110, 120) = 120, and the name
    // then ends at min(115, 120) = 115, which keeps the two boxes five rows apart.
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
    DeskewWorkImage(image);
    const int W = image.width(), H = image.height();
    L.CardWidth = W;
    L.CardHeight = H;
    const LayoutRect area{5, 5, W - 5, H - 5};
    float m, v;
    // Samples the middle half of the rows: H = 210 gives rows 55 to 154. A nearly white or nearly
    // even sample means no print, so the line search is not tried.
    RectMeanVariance(grayView(image), 5 + (H - 10) / 4, 5, W - 10, (H - 10) / 2, &m, &v);
    if (m > 245 || v < 100)
        return 4;
    const int n = FindMrzTextLines(grayView(image), area, L.TextLines, W / 100);
    L.TextLineCount = n;
    // Also catches the -1 the finder returns for a degenerate box.
    if (n < 2)
        return 3;
    SetMrzRects(L, n, W, H);
    return 0;
}

namespace {

// Only the left scan has an end of its own, because it may run beyond the box; the others stop at
// the box's sides.
struct FlatBorderScans {
    LayoutRect box;
    int leftFrom, leftTo, rightFrom, topFrom, bottomFrom;
};

// Walks outward from inside the photo on each side until a one-pixel column or row is brighter and
// clearly flatter than the reference.
void flatBorderPhoto(RowsView g, const FlatBorderScans& s, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const LayoutRect& B = s.box;
    const int pw = B.Right - B.Left, ph = B.Bottom - B.Top;
    const Stat ref = RectStats(g, 0, B.Left, pw, H - 10);
    auto border = [&](Stat st) { return st.m > ref.m && st.v < std::min(0.5f * ref.v, 1500.0f); };
    auto column = [&](int x) { return RectStats(g, B.Top, x, 1, ph); };
    auto row = [&](int y) { return RectStats(g, y, B.Left, pw, 1); };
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
    // A scan that ran out can stand at -1, W or H; these become 0, W - 2 and H - 2.
    photo = {xL < 1 ? 0 : xL, yT < 1 ? 0 : yT, std::min(xR, W - 2), std::min(yB, H - 2)};
}

} // namespace

// The rows are set from the bottom edge in shares of the width: W = 1000 and H = 700 give columns
// 30 to 320 and rows 120 to 510, with the left scan running from 71 down to 0.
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
    if (const int r = StartCardLayout(image, L, CropPassportPage))
        return r;
    const int W = image.width(), H = image.height();
    FindPassportPhoto(grayView(image), L.PhotoRect);
    // The zone starts below the photo or at H - 0.18 W, whichever is lower: W = 1000, H = 700 and
    // a photo ending at row 505 give max(515, 520) = 520.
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


std::vector<float> TextAreaProfile(RowsView g, float& A)
{
    const int W = g.width, H = g.height;
    std::vector<float> P(std::size_t(W), 0);
    double sum = 0;
    for (int x = W / 10; x < 9 * W / 10; ++x) {
        double s = 0;
        for (int y = H / 10; y < 9 * H / 10; ++y)
            s += g.rows[y][x];
        // A gray level of 255 counts as 1, so with H = 600 a white column over rows 60 to 539
        // scores 480.
        P[std::size_t(x)] = float(s) * 0.003921569f;
        sum += P[std::size_t(x)];
    }
    A = float(sum / std::max(4 * W / 5, 1));
    return P;
}

bool FindDrivePermitTextRight(RowsView g, LayoutRect& area)
{
    const int W = g.width;
    float A;
    const std::vector<float> P = TextAreaProfile(g, A);
    const float A2 = 0.9f * A;
    auto at = [&](int x) { return x >= 0 && x < W ? P[std::size_t(x)] : 0.0f; };
    // Runs right to left, so the rightmost gap wins. A column and the W / 30 columns to its left
    // must all reach 0.9 of the average: for W = 900, x goes from 720 to 600 and needs a run of
    // 31.
    for (int x = 4 * W / 5; x >= 2 * W / 3; --x) {
        if (!(at(x) >= A2) || x < W / 4)
            continue;
        bool all = true;
        for (int t = x - W / 30; t <= x && all; ++t)
            all = at(t) >= A2;
        if (!all)
            continue;
        double m = 0;
        const int r = W / 200;
        for (int t = x - r; t <= x + r; ++t)
            m += at(t);
        // The strict comparison matters on a black area, where A2 is 0 and the run test passes: a
        // mean of 0 is not greater, so no gap is reported.
        if (m / (2 * r + 1) > A2) {
            area.Right = x;
            return true;
        }
    }
    return false;
}

int LayoutDrivePermit(WorkImage& image, CardLayout& L)
{
    if (const int r = StartCardLayout(image, L, CropDrivePermit))
        return r;
    const int W = image.width(), H = image.height();
    LayoutRect area{10, 10, W - 10, H - 10};
    if (!FindDrivePermitTextRight(grayView(image), area))
        return 3;
    FindDrivePermitPhoto(grayView(image), area.Right, L.PhotoRect);
    // Text lines are sought above the photo and may extend over its columns, so the Right that was
    // set for the photo search is widened again.
    area.Bottom = L.PhotoRect.Top;
    area.Right = W - 10;
    const int n = FindDrivePermitTextLines(grayView(image), area, L.TextLines, H / 30);
    L.TextLineCount = n;
    if (n < 4)
        return 3;
    const LayoutRect* T = L.TextLines;
    // T[0] serves only as an upper bound. The lower edge stops halfway to the next line at the
    // latest: T[1].Bottom = 200 and T[2].Top = 206 give min(207, 203) = 203.
    L.NumberRect = {std::max(T[1].Left - 7, 0), std::max(T[1].Top - 1, T[0].Bottom + 2),
                    int(std::min(double(T[1].Right + 27), 0.95 * W)), std::min(T[1].Bottom + 7, (T[1].Bottom + T[2].Top) / 2)};
    L.NameRect = {std::max(T[2].Left - 5, 0), std::max(T[2].Top - 2, L.NumberRect.Bottom + 2),
                  std::min(T[2].Right + 7, 5 * W / 7), std::min(T[2].Bottom + 2, T[3].Top - 10)};
    LayoutRect& a = L.AddressLines[0];
    a = {std::max(T[3].Left - 5, 0), std::max(T[3].Top - 7, T[2].Bottom + 3), std::min(T[3].Right + 15, W - 10),
         T[3].Bottom + 1};
    const LayoutRect& p = L.PhotoRect;
    // The address box is cut short of the photo when the line reaches the photo's columns and the
    // photo begins above three fifths of the line's height: rows 300 to 350 with p.Top = 320 are
    // cut, since 320 < 330.
    if (T[3].Right >= p.Left && std::abs(T[3].Bottom - p.Top) > 2 && p.Top < T[3].Top + 3 * (T[3].Bottom - T[3].Top) / 5)
        a.Right = p.Left - 2;
    L.AddressLineCount = 1;
    return 0;
}

// The two sides are found from inside the photo, walking outward until a strip is flat; the top is
// found from outside, walking down until a row shows texture. The reference is the lower half of
// the expected box.
void FindNewIdPhoto(RowsView g, LayoutRect& photo)
{
    const int W = g.width, H = g.height;
    const int left0 = 3 * W / 5, right0 = 29 * W / 30, top0 = 50, bottom0 = 5 * H / 6;
    const int pw = right0 - left0, h0 = bottom0 - top0, hh = h0 / 2;
    const Stat ref = RectStats(g, top0 + hh, left0, pw, hh);
    auto flat = [&](Stat s) { return (s.m > std::min(1.5f * ref.m, 210.0f) && s.v < 0.25f * ref.v) || s.v < 0.1f * ref.v; };
    auto edge = [&](Stat s, float k) { return (s.m < 1.5f * ref.m && s.v > k * ref.v) || s.v > (2.0f / 3.0f) * ref.v; };
    int xL = int(left0 + 0.2 * pw);
    for (; xL > left0; --xL)
        if (flat(RectStats(g, top0 + hh, xL, 1, hh)))
            break;
    int xR = int(left0 + 0.8 * pw);
    for (; xR < right0; ++xR)
        if (flat(RectStats(g, top0 + hh, xR, std::min(10, W - xR), hh)))
            break;
    int yT = top0;
    for (; yT < top0 + 0.2 * h0; ++yT)
        if (edge(RectStats(g, yT, left0, pw, 1), 0.5f))
            break;
    int yB = bottom0;
    if (edge(RectStats(g, yB, left0, pw, 1), 1.0f / 3.0f)) {
        yB = bottom0 + 1;
    } else {
        for (--yB; yB > top0 + 0.9 * h0; --yB)
            if (edge(RectStats(g, yB, left0, pw, 1), 1.0f / 3.0f))
                break;
    }
    photo = {std::max(xL - 10, 10), std::max(yT - 10, 10), std::min(xR + 10, W - 5), std::min(yB + 5, 6 * H / 8)};
}

int LayoutNewIdCard(WorkImage& image, CardLayout& L)
{
    if (!image.loaded || image.Header.BitCount != 24) {
        ResetWorkImage(image);
        return 2;
    }
    {
        // The colour samples of the page, all three channels mixed.
        const int W = image.width(), H = image.height();
        float m, v;
        RectMeanVariance({image.ColourRows.data(), 3 * W, H}, 0, W / 4, W / 2, H - 1, &m, &v);
        if (m < 70 || m > 250)
            return 3;
    }
    if (const int r = StartCardLayout(image, L, CropNewIdCard))
        return r;
    // Taken again, because the sizes in the block above belong to the uncropped page.
    const int W = image.width(), H = image.height();
    FindNewIdPhoto(grayView(image), L.PhotoRect);
    // The finder lifts this right limit for lines whose top is at or below 5 H / 6, so the number
    // line may still run beneath the photo.
    const LayoutRect area{0, 0, L.PhotoRect.Left - 1, H - 1};
    const int n = FindNewIdTextLines(grayView(image), area, L.TextLines, H / 28);
    L.TextLineCount = n;
    // Name, sex and nation, birth and number take four lines, so 5 to 8 lines leave 1 to 4 for the
    // address. A -1 from the finder ends here too.
    if (n <= 4)
        return 3;
    if (n > 8)
        return 3;
    LayoutRect* T = L.TextLines;
    L.NameRect = {std::max(T[0].Left - 7, 0), std::max(T[0].Top - 7, 0), std::min(T[0].Right + 7, W - W / 12),
                  std::min(T[0].Bottom + 10, T[1].Top - 10)};
    L.SexNationRect = {std::max(T[1].Left - 7, 0), std::max(T[1].Top - 7, L.NameRect.Bottom),
                       std::min(T[1].Right + 7, W - 10), std::min(T[1].Bottom + 7, T[2].Top - 10)};
    L.BirthRect = {std::max(T[2].Left - 7, 0), std::max(T[2].Top - 7, L.SexNationRect.Bottom),
                   std::min(T[2].Right + 7, W - 10), std::min(T[2].Bottom + 7, T[3].Top - 10)};
    // The last box is the number, so T[j + 1] exists for each address line: n = 6 gives j = 3 and
    // 4, stored at 0 and 1.
    for (int j = 3; j <= n - 2; ++j) {
        const int k = j - 3;
        L.AddressLines[k] = {k == 0 ? std::max(std::min(T[j].Left - 7, L.BirthRect.Left), 0) : std::max(T[j].Left - 5, 0),
                             std::max(T[j].Top - 7, T[j - 1].Bottom + 3), std::min(T[j].Right + 15, W - 10),
                             std::min(T[j].Bottom + 5, T[j + 1].Top - 3)};
    }
    L.AddressLineCount = n - 4;
    LayoutRect& last = T[n - 1];
    const int numberLeft = std::max(last.Left - 17, W / 15);
    last.Left = numberLeft;
    L.NumberRect = {numberLeft, std::max(last.Top - 7, L.AddressLines[n - 5].Bottom + 10),
                    std::min(std::max(last.Right + 7, 19 * W / 20), W - 1), std::min(last.Bottom + 7, H - 2)};
    return 0;
}

} // namespace ocrelle
