#include "deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ocrelle {
namespace {

constexpr double Pi = 3.141592653589793;

struct Ink {
    std::vector<int> x, y; // reduced coordinates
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
    std::vector<int> small(std::size_t(W) * std::size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int s = 0;
            for (int dy = 0; dy < f; ++dy) {
                const uint8_t* row = image.GrayRows.rows[std::size_t(y * f + dy)] + x * f;
                for (int dx = 0; dx < f; ++dx)
                    s += row[dx];
            }
            small[std::size_t(y) * std::size_t(W) + std::size_t(x)] = s / (f * f);
        }
    // Integral image for the neighbourhood means.
    std::vector<int64_t> sum(std::size_t(W + 1) * std::size_t(H + 1), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            sum[std::size_t(y + 1) * std::size_t(W + 1) + std::size_t(x + 1)] =
                small[std::size_t(y) * std::size_t(W) + std::size_t(x)] + sum[std::size_t(y) * std::size_t(W + 1) + std::size_t(x + 1)]
                + sum[std::size_t(y + 1) * std::size_t(W + 1) + std::size_t(x)] - sum[std::size_t(y) * std::size_t(W + 1) + std::size_t(x)];
    const int r = std::max(24 / f, 4);
    std::vector<uint8_t> dark(small.size(), 0);
    for (int y = 0; y < H; ++y) {
        const int t = std::max(y - r, 0), b = std::min(y + r + 1, H);
        for (int x = 0; x < W; ++x) {
            const int l = std::max(x - r, 0), rr = std::min(x + r + 1, W);
            const int64_t area = int64_t(b - t) * (rr - l);
            const int64_t s = sum[std::size_t(b) * std::size_t(W + 1) + std::size_t(rr)] - sum[std::size_t(t) * std::size_t(W + 1) + std::size_t(rr)]
                              - sum[std::size_t(b) * std::size_t(W + 1) + std::size_t(l)] + sum[std::size_t(t) * std::size_t(W + 1) + std::size_t(l)];
            const double mean = double(s) / double(area);
            const int g = small[std::size_t(y) * std::size_t(W) + std::size_t(x)];
            dark[std::size_t(y) * std::size_t(W) + std::size_t(x)] = g < mean - std::max(40.0, 0.3 * mean);
        }
    }
    // Strokes, not speckle: the grain of a photo (and the rows of it that a
    // resampled page smooths more than others) would pull the angle to the
    // pixel grid.
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(W) + std::size_t(x);
            if (dark[i] && dark[i - 1] + dark[i + 1] + dark[i - std::size_t(W)] + dark[i + std::size_t(W)] >= 2) {
                ink.x.push_back(x);
                ink.y.push_back(y);
            }
        }
    return ink;
}

// How sharply the ink's rows rise and fall when read along the angle: text
// lines make tall, narrow peaks in the row profile only when the profile
// follows them.
double sharpness(const Ink& ink, double degrees, std::vector<float>& bins)
{
    const double slope = std::tan(degrees * Pi / 180);
    const int pad = int(std::ceil(std::abs(slope) * ink.width)) + 2;
    bins.assign(std::size_t(ink.height + 2 * pad + 1), 0.0f);
    // Each pixel shared between the two rows it falls between: the score
    // then changes smoothly with the angle.
    for (std::size_t i = 0; i < ink.x.size(); ++i) {
        // A fixed sub-row offset per pixel: at every angle the pixels fall
        // between rows alike, so no angle (0 least of all) is favoured by
        // the pixel grid.
        const double dither = double((uint32_t(ink.x[i]) * 2654435761u ^ uint32_t(ink.y[i]) * 40503u) >> 8 & 0xFFFF) / 65536;
        const double b = ink.y[i] + dither - slope * ink.x[i] + pad;
        const int at = std::clamp(int(std::floor(b)), 0, int(bins.size()) - 2);
        const float f = float(b - std::floor(b));
        bins[std::size_t(at)] += 1 - f;
        bins[std::size_t(at) + 1] += f;
    }
    double s = 0;
    for (std::size_t i = 1; i < bins.size(); ++i) {
        const double d = bins[i] - bins[i - 1];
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
    std::vector<float> bins;
    double best = 0, bestScore = -1;
    auto search = [&](double from, double to, double step) {
        for (double a = from; a <= to + 1e-9; a += step) {
            const double s = sharpness(ink, a, bins);
            if (s > bestScore || (s == bestScore && std::abs(a) < std::abs(best)))
                best = a, bestScore = s;
        }
    };
    search(-MaxSkewDegrees, MaxSkewDegrees, 0.25);
    const double coarse = best;
    search(coarse - 0.2, coarse + 0.2, 0.05);
    const double fine = best;
    search(fine - 0.04, fine + 0.04, 0.01);
    return best;
}

double DeskewWorkImage(WorkImage& image)
{
    const double degrees = EstimateSkew(image);
    if (std::abs(degrees) < MinSkewDegrees)
        return 0;
    const int W = image.width(), H = image.height();
    const double a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    RowTable gray, colour;
    gray.allocate(H, image.GrayRows.stride);
    colour.allocate(H, image.ColourRows.stride);
    // Each straight pixel samples the turned page where it lies (bilinear,
    // in 1/256 steps, positions stepped along the row in 16.16 fixed point);
    // positions outside repeat the nearest edge.
    const int64_t one = 1 << 16, stepX = std::llround(c * one), stepY = std::llround(s * one);
    const int64_t maxX = int64_t(W - 1) << 16, maxY = int64_t(H - 1) << 16;
    for (int y = 0; y < H; ++y) {
        uint8_t* g = gray.rows[std::size_t(y)];
        uint8_t* col = colour.rows[std::size_t(y)];
        int64_t px = std::llround((cx - cx * c - (y - cy) * s) * one);
        int64_t py = std::llround((cy - cx * s + (y - cy) * c) * one);
        for (int x = 0; x < W; ++x, px += stepX, py += stepY) {
            const int64_t fx = std::clamp<int64_t>(px, 0, maxX), fy = std::clamp<int64_t>(py, 0, maxY);
            const int x0 = int(fx >> 16), y0 = int(fy >> 16);
            const int x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
            const int wx = int((fx >> 8) & 255), wy = int((fy >> 8) & 255);
            const uint8_t* g0 = image.GrayRows.rows[std::size_t(y0)];
            const uint8_t* g1 = image.GrayRows.rows[std::size_t(y1)];
            auto mix = [wx, wy](int v00, int v01, int v10, int v11) {
                const int top = v00 * (256 - wx) + v01 * wx, bottom = v10 * (256 - wx) + v11 * wx;
                return uint8_t((top * (256 - wy) + bottom * wy + 32768) >> 16);
            };
            g[x] = mix(g0[x0], g0[x1], g1[x0], g1[x1]);
            const uint8_t* c0 = image.ColourRows.rows[std::size_t(y0)];
            const uint8_t* c1 = image.ColourRows.rows[std::size_t(y1)];
            for (int ch = 0; ch < 3; ++ch)
                col[3 * x + ch] = mix(c0[3 * x0 + ch], c0[3 * x1 + ch], c1[3 * x0 + ch], c1[3 * x1 + ch]);
        }
    }
    image.GrayRows = std::move(gray);
    image.ColourRows = std::move(colour);
    return degrees;
}

} // namespace ocrelle
