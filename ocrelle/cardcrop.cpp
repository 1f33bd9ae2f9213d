/*
 * Finds a card in a page image from the mean and variance of gray columns and rows, then cuts the
 * image down to it. The document types share one routine with their own ranges and limits: the
 * middle half gives a reference mean for the left and right edges, and the area between those
 * gives a second one for top and bottom. The crop after a whole-area scan compares lines with the
 * mean and variance of the full image instead. Both searches only read; CropImage then replaces
 * rows, size and card rectangle together.
 */
#include "cardcrop.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ocrelle {

void RectMeanVariance(RowsView rows, int top, int left, int width, int height, float* mean, float* variance)
{
    // The far edges come from the unclamped left and top, so a rectangle hanging over an edge
    // loses the outside part instead of moving: left -3 with width 10 covers columns 0 to 6.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, rows.width), y1 = std::min(top + height, rows.height);
    if (x1 <= x0 || y1 <= y0) {
        *mean = 0;
        *variance = 0;
        return;
    }
    // Integer sums are exact; the results are as the extended-precision sums give them.
    uint64_t sum = 0, squares = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* r = rows.rows[y];
        // A squared pixel is at most 65025, so these 32-bit totals hold rows of up to 66051
        // pixels; the 64-bit sums take them over after each row.
        uint32_t s = 0, q = 0;
        for (int x = x0; x < x1; ++x) {
            s += r[x];
            q += uint32_t(r[x]) * r[x];
        }
        sum += s;
        squares += q;
    }
    MeanVarianceOfSums(sum, squares, uint64_t(x1 - x0) * uint64_t(y1 - y0), mean, variance);
}

void MeanVarianceOfSums(uint64_t sum, uint64_t squares, uint64_t count, float* mean, float* variance)
{
    // Variance is the mean of the squares less the square of the mean, rounded to float only at
    // the end. Pixels 10 and 20 give sum 30 and squares 500: mean 15, variance 250 - 225 = 25.
    const long double n = static_cast<long double>(count);
    const long double m = static_cast<long double>(sum) / n;
    *mean = float(m);
    *variance = float(static_cast<long double>(squares) / n - m * m);
}

void RowSegmentMeanVariance(RowsView rows, int row, int firstColumn, int lastColumn, float* mean, float* variance)
{
    RectMeanVariance(rows, row, firstColumn, lastColumn - firstColumn + 1, 1, mean, variance);
}

bool CropImage(WorkImage& image, LayoutRect& cardRect, int left, int top, int right, int bottom)
{
    const int W = image.width(), H = image.height();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, W - 1);
    bottom = std::min(bottom, H - 1);
    if (right < left || bottom < top)
        return false;
    const int w = right - left + 1, h = bottom - top + 1;
    // Both tables are filled before either replaces the image's own, so running out of memory
    // leaves image and cardRect as they were.
    try {
        RowTable gray, colour;
        gray.allocate(h, std::size_t(w));
        colour.allocate(h, 3 * std::size_t(w));
        for (int y = 0; y < h; ++y) {
            std::memcpy(gray.rows[std::size_t(y)], image.GrayRows.rows[std::size_t(top + y)] + left, std::size_t(w));
            std::memcpy(colour.rows[std::size_t(y)], image.ColourRows.rows[std::size_t(top + y)] + 3 * left,
                        3 * std::size_t(w));
        }
        image.GrayRows = std::move(gray);
        image.ColourRows = std::move(colour);
    } catch (const std::bad_alloc&) {
        return false;
    }
    image.Header.Width = w;
    image.Header.Height = h;
    cardRect = {left, top, right, bottom};
    return true;
}

namespace {

constexpr float TwoThirds = 2.0f / 3.0f;
constexpr float SevenSixths = 7.0f / 6.0f;
constexpr float FourThirds = 4.0f / 3.0f;

// A lower limit stops rising at its cap and an upper limit stops falling at its floor. For a
// reference mean of 240, 0.8 gives 192, so the cap of 170 is used.
float capped(float product, float cap) { return std::min(product, cap); }
float raised(float product, float floor) { return std::max(product, floor); }

Stat column(const WorkImage& im, int x)
{
    Stat s;
    RectMeanVariance(grayView(im), 0, x, 1, im.height() - 1, &s.m, &s.v);
    return s;
}

Stat rowSegment(const WorkImage& im, int y, int first, int last)
{
    Stat s;
    RowSegmentMeanVariance(grayView(im), y, first, last, &s.m, &s.v);
    return s;
}

enum class Kind { OldId, NewId, Permit, Passport };

bool leftTest(Kind k, float M, Stat s)
{
    switch (k) {
    case Kind::OldId: return capped(TwoThirds * M, 170) < s.m && s.m < raised(SevenSixths * M, 190);
    case Kind::NewId: return s.m > capped(0.8f * M, 170);
    default: return capped(0.8f * M, 140) < s.m && s.m < raised(SevenSixths * M, 150);
    }
}

// OldId passes on a column outside the expected band, because its scan moves outward. The other
// kinds scan inward from the right and pass on a column that fits; for Permit and Passport a
// variance above 1800 is enough by itself.
bool rightTest(Kind k, float M, Stat s)
{
    switch (k) {
    case Kind::OldId: return s.m < capped(0.95f * M, 199) || s.m > raised(SevenSixths * M, 210);
    case Kind::NewId: return s.m > capped(0.8f * M, 170);
    case Kind::Permit: return (capped(0.8f * M, 140) < s.m && s.m < raised(SevenSixths * M, 150)) || s.v > 1800;
    case Kind::Passport: return (capped(0.9f * M, 140) < s.m && s.m < raised(SevenSixths * M, 150)) || s.v > 1800;
    }
    return false;
}

bool topTest(Kind k, float M, Stat s)
{
    switch (k) {
    case Kind::OldId: return capped(0.8f * M, 120) < s.m && s.m < raised(FourThirds * M, 120);
    case Kind::NewId: return s.m > capped(0.8f * M, 170);
    default: return capped(0.9f * M, 140) < s.m && s.m < raised(SevenSixths * M, 150);
    }
}

bool bottomTest(Kind k, float M, Stat s)
{
    switch (k) {
    case Kind::OldId: return capped(0.9f * M, 140) <= s.m && s.m <= raised(SevenSixths * M, 150);
    case Kind::NewId: return s.m >= capped(0.8f * M, 170);
    case Kind::Permit: return capped(0.9f * M, 140) < s.m && s.m < raised(SevenSixths * M, 150);
    case Kind::Passport: return capped(0.9f * M, 140) < s.m && s.m < raised(SevenSixths * M, 170);
    }
    return false;
}

bool cropFamily(Kind k, WorkImage& im, LayoutRect& cardRect)
{
    const int W = im.width(), H = im.height();
    if (!im.loaded || W < 2 || H < 2)
        return false;
    float M, V;
    RectMeanVariance(grayView(im), 0, W / 4, W / 2, H - 1, &M, &V);
    const float upper = k == Kind::Permit ? 240.0f : 245.0f;
    if (!(70 <= M && M <= upper))
        return false;

    // Left edge: first passing column, else the last one tested.
    int leftStart = 10, leftEnd = W / 13;
    if (k == Kind::NewId)
        leftStart = 5, leftEnd = W / 10;
    else if (k == Kind::Permit)
        leftEnd = W / 10;
    else if (k == Kind::Passport)
        leftStart = 0, leftEnd = W / 20;
    // Kept when the range is empty, as for OldId with W 100, where 100 / 13 = 7 lies below the
    // start of 10.
    int left = 0;
    for (int x = leftStart; x <= leftEnd; ++x) {
        left = x;
        if (leftTest(k, M, column(im, x)))
            break;
    }

    int right = W - 1;
    if (k == Kind::OldId) {
        for (int x = 14 * W / 15; x < W - 1; ++x) {
            right = x - 5;
            if (rightTest(k, M, column(im, x)))
                break;
        }
    } else {
        const int start = k == Kind::NewId ? W - 5 : W - 1;
        const int stop = k == Kind::NewId ? 9 * W / 10 : 19 * W / 20;
        for (int x = start; x > stop; --x) {
            right = x;
            if (rightTest(k, M, column(im, x)))
                break;
        }
    }
    if (k == Kind::OldId || k == Kind::Permit) {
        // Tests W / 30 columns inward from the edge found and ends on the innermost one darker
        // than 0.8 M. There is no break, so brighter columns in between do not stop it; r0 keeps
        // the range fixed while right moves.
        const int r0 = right;
        for (int x = r0; x >= r0 - W / 30 + 1; --x)
            if (x >= 0 && x < W && column(im, x).m < 0.8f * M)
                right = x;
    }

    float Mc, Vc;
    // The row tests compare with this mean, taken between the edges just found, so left and right
    // must be settled first.
    RectMeanVariance(grayView(im), H / 4, left, right - left, H / 2, &Mc, &Vc);
    // The row scans end at column Right - Left, not Right: the card readers
    // were tuned with that band.
    const int last = right - left;

    int top;
    int topStart, topEnd;
    switch (k) {
    // The value given to top is the result when the range is empty: H 150 gives topEnd 7, below
    // the start of 10, so top stays 5. Otherwise the scan overwrites it, and without a passing row
    // the last one tested remains.
    case Kind::OldId: topStart = 10, topEnd = H / 20, top = H / 30; break;
    case Kind::NewId: topStart = 5, topEnd = H / 10, top = 0; break;
    case Kind::Permit: topStart = 10, topEnd = H / 20 + 10, top = H / 30; break;
    default: topStart = 0, topEnd = H / 20 + 10, top = H / 30; break;
    }
    for (int y = topStart; y <= topEnd && y < H; ++y) {
        top = y;
        if (topTest(k, Mc, rowSegment(im, y, left, last)))
            break;
    }

    int bottom, bottomStart, bottomStop;
    switch (k) {
    case Kind::OldId: bottomStart = H - 3, bottomStop = 19 * H / 20, bottom = H - 10; break;
    case Kind::NewId: bottomStart = H - 5, bottomStop = 9 * H / 10, bottom = H - 1; break;
    case Kind::Permit: bottomStart = H - 10, bottomStop = 9 * H / 10, bottom = 29 * H / 30; break;
    default: bottomStart = H - 1, bottomStop = 19 * H / 20, bottom = 29 * H / 30; break;
    }
    for (int y = bottomStart; y > bottomStop; --y) {
        bottom = y;
        if (y >= 0 && bottomTest(k, Mc, rowSegment(im, y, left, last)))
            break;
    }

    if (!CropImage(im, cardRect, left, top, right, bottom))
        return false;
    // The blanking uses coordinates of the cropped card, so it must follow the crop.
    if (k == Kind::OldId)
        BlankOldIdCorner(im, Mc);
    return true;
}

} // namespace

void BlankOldIdCorner(WorkImage& im, float cardMean)
{
    const int W = im.width(), H = im.height();
    const int xe = W - 20;
    int x = xe - W / 7;
    float m0, v;
    RectMeanVariance(grayView(im), 10, x, W / 9 + 10, H / 5 + 15, &m0, &v);
    if (m0 >= std::min(cardMean, 150.0f))
        return;
    float m1;
    RectMeanVariance(grayView(im), 10, x, 1, H / 5 + 15, &m1, &v);
    while (m1 < m0 && x > xe - W / 8) {
        --x;
        RectMeanVariance(grayView(im), 10, x, 1, H / 5 + 15, &m1, &v);
    }
    // The fill is a third brighter than the card, 200 for a mean of 150, and is held at 255, the
    // most a byte can take.
    const auto value = uint8_t(std::min(FourThirds * cardMean, 255.0f));
    for (int y = std::max(10, 0); y <= std::min(H / 5 + 10, H - 1); ++y)
        for (int c = std::max(x - 3, 0); c <= std::min(xe, W - 1); ++c) {
            im.GrayRows.rows[std::size_t(y)][c] = value;
            std::memset(im.ColourRows.rows[std::size_t(y)] + 3 * c, value, 3);
        }
}

bool CropOldIdCard(WorkImage& image, LayoutRect& cardRect) { return cropFamily(Kind::OldId, image, cardRect); }
bool CropNewIdCard(WorkImage& image, LayoutRect& cardRect) { return cropFamily(Kind::NewId, image, cardRect); }
bool CropDrivePermit(WorkImage& image, LayoutRect& cardRect) { return cropFamily(Kind::Permit, image, cardRect); }
bool CropPassportPage(WorkImage& image, LayoutRect& cardRect) { return cropFamily(Kind::Passport, image, cardRect); }

bool CropToCard(WorkImage& im, LayoutRect& cardRect)
{
    const int W = im.width(), H = im.height();
    if (!im.loaded || W < 2 || H < 2)
        return false;
    const RowsView g = grayView(im);
    float M, V, m, v;
    RectMeanVariance(g, 0, 0, W, H, &M, &V);
    if ((M < 30 || M > 200) && V < 500)
        return false;
    int y = 0;
    for (; y < H; ++y) {
        RectMeanVariance(g, y, 0, W, 1, &m, &v);
        if (m >= 0.9f * M || v > 0.5f * V)
            break;
    }
    const int top = std::max(y - 5, 0);
    if (top > 9 * H / 10)
        return false;
    // Skipping a tenth of the height keeps a dark line near the top from ending the card at once.
    // The bands of up to ten rows must be both dark and even: with M 120 and V 1000, mean below
    // 100 and variance under 200. If none is found, y reaches H and bottom is clamped to H - 1.
    for (y = top + H / 10; y < H; ++y) {
        const int b = std::min(10, H - y - 1);
        if (b <= 0)
            continue;
        RectMeanVariance(g, y, 0, W, b, &m, &v);
        if (m < (5.0f / 6.0f) * M && v < 0.2f * V)
            break;
    }
    const int bottom = std::min(y + 5, H - 1);
    int x = 0;
    for (; x < W; ++x) {
        // Columns are measured between the top and bottom just found, so the background above and
        // below does not weigh on them.
        RectMeanVariance(g, top, x, 1, bottom - top, &m, &v);
        if (m >= 0.9f * M || v > 0.5f * V)
            break;
    }
    const int left = std::max(x - 5, 0);
    for (x = left + W / 10; x < W; ++x) {
        RectMeanVariance(g, top, x, 1, bottom - top, &m, &v);
        if (m < (5.0f / 6.0f) * M && v < 0.2f * V)
            break;
    }
    const int right = std::min(x + 5, W - 1);
    return CropImage(im, cardRect, left, top, right, bottom);
}

} // namespace ocrelle
