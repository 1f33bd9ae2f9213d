#include "deskew.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ocrelle {
namespace {

constexpr double Pi = 3.141592653589793;

// Ink pixels of the reduced page: column, and row plus a fixed sub-row
// offset of the pixel's own (16.16 fixed point), so that at every angle the
// pixels fall between rows alike and no angle (0 least of all) is favoured
// by the pixel grid.
struct Ink {
    std::vector<int32_t> x, y;
    int width = 0, height = 0;
};

// Ink of a copy reduced by f in both directions: pixels clearly darker
// than the mean of their neighbourhood. Flat areas (a dark scanner lid, a
// bright card) hold none, whatever their level.
Ink findInk(const WorkImage& image, int f)
{
    const int W = image.width() / f, H = image.height() / f;
    Ink ink;
    ink.width = W;
    ink.height = H;
    if (W < 8 || H < 8)
        return ink;
    const std::size_t w = std::size_t(W);
    std::vector<int> small(w * std::size_t(H));
    std::vector<int> rowSum(w);
    for (int y = 0; y < H; ++y) {
        std::fill(rowSum.begin(), rowSum.end(), 0);
        for (int dy = 0; dy < f; ++dy) {
            const uint8_t* row = image.GrayRows.rows[std::size_t(y * f + dy)];
            if (f == 2) // pages up to 1500 columns
                for (int x = 0; x < W; ++x)
                    rowSum[std::size_t(x)] += row[2 * x] + row[2 * x + 1];
            else
                for (int x = 0; x < W; ++x)
                    for (int dx = 0; dx < f; ++dx)
                        rowSum[std::size_t(x)] += row[x * f + dx];
        }
        for (std::size_t x = 0; x < w; ++x)
            small[std::size_t(y) * w + x] = rowSum[x] / (f * f);
    }
    // Integral image for the neighbourhood means.
    std::vector<int64_t> sum((w + 1) * std::size_t(H + 1), 0);
    for (int y = 0; y < H; ++y) {
        int64_t line = 0;
        const int64_t* above = &sum[std::size_t(y) * (w + 1)];
        int64_t* here = &sum[std::size_t(y + 1) * (w + 1)];
        for (std::size_t x = 0; x < w; ++x) {
            line += small[std::size_t(y) * w + x];
            here[x + 1] = above[x + 1] + line;
        }
    }
    // Dark: below the mean by max(40, 30 %), compared in whole numbers
    // (10 g area < 10 s - max(400 area, 3 s)).
    const int r = std::max(24 / f, 4);
    std::vector<uint8_t> dark(small.size(), 0);
    for (int y = 0; y < H; ++y) {
        const int t = std::max(y - r, 0), b = std::min(y + r + 1, H);
        const int64_t* top = &sum[std::size_t(t) * (w + 1)];
        const int64_t* bottom = &sum[std::size_t(b) * (w + 1)];
        for (int x = 0; x < W; ++x) {
            const int l = std::max(x - r, 0), rr = std::min(x + r + 1, W);
            const int64_t area = int64_t(b - t) * (rr - l);
            const int64_t sv = bottom[rr] - top[rr] - bottom[l] + top[l];
            const int64_t g = small[std::size_t(y) * w + std::size_t(x)];
            dark[std::size_t(y) * w + std::size_t(x)] = 10 * g * area < 10 * sv - std::max(400 * area, 3 * sv);
        }
    }
    // Strokes, not speckle: the grain of a photo (and the rows of it that a
    // resampled page smooths more than others) would pull the angle to the
    // pixel grid.
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            const std::size_t i = std::size_t(y) * w + std::size_t(x);
            if (dark[i] && dark[i - 1] + dark[i + 1] + dark[i - w] + dark[i + w] >= 2) {
                const uint32_t dither = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 8 & 0xFFFF;
                ink.x.push_back(x);
                ink.y.push_back(int32_t(uint32_t(y) << 16 | dither));
            }
        }
    return ink;
}

// How sharply the ink's rows rise and fall when read along the angle: text
// lines make tall, narrow peaks in the row profile only when the profile
// follows them. Every step-th pixel is counted.
double sharpness(const Ink& ink, double degrees, std::size_t step, std::vector<int32_t>& bins)
{
    const double slope = std::tan(degrees * Pi / 180);
    const int pad = int(std::ceil(std::abs(slope) * ink.width)) + 2;
    bins.assign(std::size_t(ink.height + 2 * pad + 1), 0);
    const int64_t slope16 = std::llround(slope * 65536), pad16 = int64_t(pad) << 16;
    const int last = int(bins.size()) - 2;
    // Each pixel shared between the two rows it falls between (in 1/256):
    // the score then changes smoothly with the angle.
    for (std::size_t i = 0; i < ink.x.size(); i += step) {
        const int64_t b = int64_t(ink.y[i]) + pad16 - slope16 * ink.x[i];
        const int at = std::clamp(int(b >> 16), 0, last);
        const int32_t f = int32_t(b >> 8 & 255);
        bins[std::size_t(at)] += 256 - f;
        bins[std::size_t(at) + 1] += f;
    }
    double s = 0;
    for (std::size_t i = 1; i < bins.size(); ++i) {
        const double d = double(bins[i] - bins[i - 1]);
        s += d * d;
    }
    return s;
}

} // namespace

double EstimateSkew(const WorkImage& image)
{
    if (!image.loaded || image.GrayRows.rows.empty())
        return 0;
    // Reduced to about 500 columns: enough for the angle, cheap to score.
    const Ink ink = findInk(image, std::max(2, image.width() / 500));
    if (ink.x.size() < 200)
        return 0;
    std::vector<int32_t> bins;
    double best = 0, bestScore = -1;
    auto search = [&](double from, double to, double step, std::size_t sample) {
        best = 0;
        bestScore = -1;
        for (double a = from; a <= to + 1e-9; a += step) {
            const double s = sharpness(ink, a, sample, bins);
            if (s > bestScore || (s == bestScore && std::abs(a) < std::abs(best)))
                best = a, bestScore = s;
        }
    };
    // Coarse to fine; the coarse steps on a sample of the ink, enough to
    // come within their step of the peak.
    search(-MaxSkewDegrees, MaxSkewDegrees, 0.25, std::max<std::size_t>(1, ink.x.size() / 12000));
    search(best - 0.2, best + 0.2, 0.05, 1);
    search(best - 0.04, best + 0.04, 0.01, 1);
    return best;
}

double DeskewWorkImage(WorkImage& image)
{
    const double degrees = EstimateSkew(image);
    if (std::abs(degrees) < MinSkewDegrees)
        return 0;
    TurnWorkImage(image, degrees);
    return degrees;
}

namespace {

// Bilinear mix in 1/256 steps, rounded: ((t * (256 - wy) + b * wy + 32768) >> 16)
// of the row mixes t and b, worked in 16 bits (t's and b's high and low bytes
// apart) so that it vectorises on any x86-64.
inline uint8_t mix16(uint16_t v00, uint16_t v01, uint16_t v10, uint16_t v11, uint16_t wx, uint16_t wy)
{
    const uint16_t t = uint16_t(v00 * (256 - wx) + v01 * wx), b = uint16_t(v10 * (256 - wx) + v11 * wx);
    const uint16_t high = uint16_t((t >> 8) * (256 - wy) + (b >> 8) * wy);
    const uint16_t low = uint16_t((t & 255) * (256 - wy) + (b & 255) * wy);
    return uint8_t(uint16_t(high + (low >> 8) + 128) >> 8);
}

// One run of n bytes mixed from two source rows, each byte with its
// neighbour step bytes on. Within a run the sources' fractions of a pixel
// start at fx, fy and change by dx, dy a pixel, staying within the pixel, so
// they are worked modulo 2^16; pixelOf gives the pixel of each byte. Worked
// in blocks of 16 that the compiler vectorises, the last one running past the
// run (out has room, and the next run overwrites it) where the source rows
// have the bytes (readable of them from the start).
void mixSpan(uint8_t* __restrict out, const uint8_t* __restrict top, const uint8_t* __restrict bottom, int step,
             const uint16_t* __restrict pixelOf, uint16_t fx, uint16_t dx, uint16_t fy, uint16_t dy, int n, int readable)
{
    auto at = [&](int i) {
        const uint16_t p = pixelOf[i];
        const uint16_t wx = uint16_t(fx + p * dx) >> 8, wy = uint16_t(fy + p * dy) >> 8;
        return mix16(top[i], top[i + step], bottom[i], bottom[i + step], wx, wy);
    };
    int i = 0;
    for (; i < n && i + 16 + step <= readable; i += 16)
        for (int k = 0; k < 16; ++k)
            out[i + k] = at(i + k);
    for (; i < n; ++i)
        out[i] = at(i);
}

} // namespace

void TurnWorkImage(WorkImage& image, double degrees)
{
    const int W = image.width(), H = image.height();
    const double a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    // Turned in place: a straight row takes its pixels from source rows at
    // most reach rows away, so each source row is kept in a ring of rows
    // just before its own row is overwritten, for as long as later rows need it.
    const int reach = int(std::ceil((H / 2.0) * (1 - c) + (W / 2.0) * std::abs(s))) + 3;
    const int ringRows = std::min(H, reach + 4);
    RowTable ringGray, ringColour;
    ringGray.allocate(ringRows, image.GrayRows.stride);
    ringColour.allocate(ringRows, image.ColourRows.stride);
    std::vector<uint8_t> outGray(image.GrayRows.stride + 16), outColour(image.ColourRows.stride + 16);
    int y = 0;
    auto grayRow = [&](int r) -> const uint8_t* {
        return r < y ? ringGray.rows[std::size_t(r % ringRows)] : image.GrayRows.rows[std::size_t(r)];
    };
    auto colourRow = [&](int r) -> const uint8_t* {
        return r < y ? ringColour.rows[std::size_t(r % ringRows)] : image.ColourRows.rows[std::size_t(r)];
    };
    // Each straight pixel samples the turned page where it lies (bilinear,
    // in 1/256 steps, positions stepped along the row in 16.16 fixed point);
    // positions outside repeat the nearest edge.
    const int64_t one = 1 << 16, stepX = std::llround(c * one), stepY = std::llround(s * one);
    const int64_t maxX = int64_t(W - 1) << 16, maxY = int64_t(H - 1) << 16;
    // The first i with from + i * step >= limit.
    auto stepsBelow = [](int64_t from, int64_t limit, int64_t step) {
        return step > 0 ? (limit - from + step - 1) / step : INT64_MAX;
    };
    // The pixel of each byte of a run, gray and colour.
    std::vector<uint16_t> grayPixel(std::size_t(W) + 16), colourPixel(3 * std::size_t(W) + 16);
    for (std::size_t i = 0; i < colourPixel.size(); ++i)
        colourPixel[i] = uint16_t(i / 3);
    for (std::size_t i = 0; i < grayPixel.size(); ++i)
        grayPixel[i] = uint16_t(i);
    for (; y < H; ++y) {
        // Rows are read in short pieces, one row after another: the row that
        // comes into reach next is fetched whole ahead of its use.
        if (y + reach + 1 < H) {
            const uint8_t* nextGray = image.GrayRows.rows[std::size_t(y + reach + 1)];
            const uint8_t* nextColour = image.ColourRows.rows[std::size_t(y + reach + 1)];
            for (std::size_t i = 0; i < std::size_t(W); i += 64)
                __builtin_prefetch(nextGray + i);
            for (std::size_t i = 0; i < 3 * std::size_t(W); i += 64)
                __builtin_prefetch(nextColour + i);
        }
        uint8_t* g = outGray.data();
        uint8_t* col = outColour.data();
        int64_t px = std::llround((cx - cx * c - (y - cy) * s) * one);
        int64_t py = std::llround((cy - cx * s + (y - cy) * c) * one);
        int x = 0, columnEnd = 0;
        while (x < W) {
            const bool inside = uint64_t(px) < uint64_t(maxX) && uint64_t(py) < uint64_t(maxY);
            if (!inside) {
                // At the edge: the position clamped, the neighbours repeated.
                const int64_t fx = std::clamp<int64_t>(px, 0, maxX), fy = std::clamp<int64_t>(py, 0, maxY);
                const int x0 = int(fx >> 16), y0 = int(fy >> 16);
                const int x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
                const uint16_t wx = uint16_t((fx >> 8) & 255), wy = uint16_t((fy >> 8) & 255);
                const uint8_t* g0 = grayRow(y0);
                const uint8_t* g1 = grayRow(y1);
                g[x] = mix16(g0[x0], g0[x1], g1[x0], g1[x1], wx, wy);
                const uint8_t* c0 = colourRow(y0);
                const uint8_t* c1 = colourRow(y1);
                for (int ch = 0; ch < 3; ++ch)
                    col[3 * x + ch] = mix16(c0[3 * x0 + ch], c0[3 * x1 + ch], c1[3 * x0 + ch], c1[3 * x1 + ch], wx, wy);
                ++x;
                px += stepX;
                py += stepY;
                continue;
            }
            // A run of pixels whose sources lie at one offset in the same two
            // rows, mixed as spans of bytes. It ends where the source row or
            // the offset changes, or the sources reach the last row or column.
            const int x0 = int(px >> 16), y0 = int(py >> 16);
            // The column limits change seldom along a row: kept until reached.
            if (x >= columnEnd) {
                int64_t n = W - x;
                n = std::min(n, stepsBelow(px, maxX, stepX));
                n = std::min(n, stepsBelow(px - (int64_t(x) << 16), int64_t(x0 - x + 1) << 16, stepX - one));
                n = std::min(n, stepsBelow(-(px - (int64_t(x) << 16)), -(int64_t(x0 - x) << 16) + 1, one - stepX));
                columnEnd = x + int(n);
            }
            int64_t n = columnEnd - x;
            n = std::min(n, stepsBelow(py, int64_t(y0 + 1) << 16, stepY));
            n = std::min(n, stepsBelow(-py, -(int64_t(y0) << 16) + 1, -stepY));
            const int end = x + int(n);
            const uint16_t fx = uint16_t(px & 0xFFFF), fy = uint16_t(py & 0xFFFF);
            const uint16_t dx = uint16_t(stepX - one), dy = uint16_t(stepY);
            mixSpan(g + x, grayRow(y0) + x0, grayRow(y0 + 1) + x0, 1, grayPixel.data(), fx, dx, fy, dy, end - x, W - x0);
            mixSpan(col + 3 * x, colourRow(y0) + 3 * x0, colourRow(y0 + 1) + 3 * x0, 3, colourPixel.data(), fx, dx, fy, dy,
                    3 * (end - x), 3 * (W - x0));
            px += n * stepX;
            py += n * stepY;
            x = end;
        }
        uint8_t* grayAt = image.GrayRows.rows[std::size_t(y)];
        uint8_t* colourAt = image.ColourRows.rows[std::size_t(y)];
        std::memcpy(ringGray.rows[std::size_t(y % ringRows)], grayAt, image.GrayRows.stride);
        std::memcpy(ringColour.rows[std::size_t(y % ringRows)], colourAt, image.ColourRows.stride);
        std::memcpy(grayAt, g, std::size_t(W));
        std::memcpy(colourAt, col, 3 * std::size_t(W));
    }
}

} // namespace ocrelle
