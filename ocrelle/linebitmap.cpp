/*
 * Reduces one text line of a gray image to a mask of ink bits. BinarizeLine collects the strip
 * results in its output and then masks them with the local result, so a pixel that only one test
 * calls dark is dropped. The routines clamp the rectangle before sizing the bitmap, so bit (0, 0)
 * is the corner of the clamped rectangle, not of the requested one.
 */
#include "linebitmap.h"

#include <algorithm>
#include <cmath>

namespace ocrelle {

// An empty result can keep a corner outside the image: left = 50 on 40 columns gives right = 40,
// so 50 to 50 is returned. Callers must test the size before they index rows.
SegRect ClampToImage(SegRect r, RowsView rows)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, rows.width);
    r.bottom = std::min(r.bottom, rows.height);
    if (r.right <= r.left || r.bottom <= r.top)
        return {r.left, r.top, r.left, r.top};
    return r;
}

// The stride rounds up to whole bytes, 13 columns taking 2, and assign clears old ink when a
// bitmap is reused.
void LineBitmap::allocate(int w, int h)
{
    width = std::max(w, 0);
    height = std::max(h, 0);
    stride = std::size_t(width + 7) / 8;
    bits.assign(stride * std::size_t(height), 0);
}

int HistogramThreshold(RowsView gray, SegRect line, LineBitmap& out)
{
    line = ClampToImage(line, gray);
    const int W = line.width(), H = line.height();
    out.allocate(W, H);
    if (W <= 0 || H <= 0)
        return 0;
    float counts[256] = {};
    for (int y = line.top; y < line.bottom; ++y)
        for (int x = line.left; x < line.right; ++x)
            counts[gray.rows[y][x]] += 1.0f;
    float p[256];
    const float n = float(W) * float(H);
    for (int i = 0; i < 256; ++i)
        p[i] = counts[i] / n;
    int lo = 0, hi = 255;
    while (lo < 255 && !(p[lo] > 0))
        ++lo;
    while (hi > 0 && !(p[hi] > 0))
        --hi;
    double muT = 0;
    for (int i = lo; i <= hi; ++i)
        muT += double(i) * p[i];
    // With one gray level, or two neighbouring ones, the loop below does not run; T stays at the
    // darkest level and no pixel is below it, so nothing is inked.
    int T = lo;
    float best = 0;
    double omega = 0, mu = 0;
    for (int t = lo + 1; t <= hi - 1; ++t) {
        omega += p[t - 1];
        mu += double(t - 1) * p[t - 1];
        const double d = omega * (1 - omega);
        if (!(d > 0))
            continue;
        // Between-class variance, with omega the share of pixels darker than t. Half the pixels at
        // 50 and half at 200 give muT = 125 and, at t = 51, 37.5 squared / 0.25 = 5625; later t
        // only equal it, so T stays 51.
        const double s = (omega * muT - mu) * (omega * muT - mu) / d;
        if (s > best) {
            best = float(s);
            T = t;
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (gray.rows[line.top + y][line.left + x] < T)
                out.set(x, y);
    return T;
}

void LocalThreshold(RowsView gray, SegRect line, LineBitmap& out, float k)
{
    line = ClampToImage(line, gray);
    const int W = line.width(), H = line.height();
    out.allocate(W, H);
    if (W <= 0 || H <= 0)
        return;
    // Integral images with a zero first row and column.
    const std::size_t w1 = std::size_t(W) + 1;
    std::vector<int64_t> i1(w1 * std::size_t(H + 1), 0), i2(w1 * std::size_t(H + 1), 0);
    for (int y = 0; y < H; ++y) {
        int64_t r1 = 0, r2 = 0;
        for (int x = 0; x < W; ++x) {
            const int g = gray.rows[line.top + y][line.left + x];
            r1 += g;
            r2 += g * g / 100;
            i1[std::size_t(y + 1) * w1 + std::size_t(x + 1)] = i1[std::size_t(y) * w1 + std::size_t(x + 1)] + r1;
            i2[std::size_t(y + 1) * w1 + std::size_t(x + 1)] = i2[std::size_t(y) * w1 + std::size_t(x + 1)] + r2;
        }
    }
    auto sum = [&](const std::vector<int64_t>& I, int x0, int y0, int x1, int y1) {
        return I[std::size_t(y1) * w1 + std::size_t(x1)] - I[std::size_t(y0) * w1 + std::size_t(x1)]
               - I[std::size_t(y1) * w1 + std::size_t(x0)] + I[std::size_t(y0) * w1 + std::size_t(x0)];
    };
    for (int y = 0; y < H; ++y) {
        // Window rows y-7 .. y+6, never the rectangle's last row.
        const int y0 = std::max(0, y - 7), y1 = std::min(H - 1, y + 7);
        for (int x = 0; x < W; ++x) {
            const int x0 = std::max(0, x - 7), x1 = std::min(W - 1, x + 7);
            // The window's last row and column are excluded, so a rectangle one pixel wide or high
            // has no area and stays white.
            const int64_t A = int64_t(x1 - x0) * (y1 - y0);
            if (A <= 0)
                continue;
            const float m = float(double(sum(i1, x0, y0, x1, y1)) / double(A));
            // The squares were summed in truncated hundredths, so the difference can be negative:
            // a window of level 9 throughout gives 0 - 81. fabs keeps the square root defined.
            const double v = std::fabs(100.5 * double(sum(i2, x0, y0, x1, y1)) / double(A) - double(m) * m);
            const int T = int(double(m) + double(k) * std::sqrt(v));
            if (gray.rows[line.top + y][line.left + x] < T)
                out.set(x, y);
        }
    }
}

void BinarizeLine(RowsView gray, SegRect line, LineBitmap& out, int stripCount, float k)
{
    line = ClampToImage(line, gray);
    const int W = line.width(), H = line.height();
    out.allocate(W, H);
    if (W <= 0 || H <= 0)
        return;
    stripCount = std::max(stripCount, 1);
    // With fewer columns than strips this is 0, no strip is thresholded and the result stays
    // white.
    const int sw = W / stripCount;
    LineBitmap strip;
    for (int j = 0; j < stripCount && sw > 0; ++j) {
        const SegRect s{line.left + j * sw, line.top, std::min(line.left + (j + 1) * sw, line.right), line.bottom};
        HistogramThreshold(gray, s, strip);
        for (int y = 0; y < H; ++y)
            for (int c = 0; c < strip.width; ++c)
                if (strip.ink(c, y) && j * sw + c < W)
                    out.set(j * sw + c, y);
    }
    LineBitmap local;
    // Uses the same clamped rectangle, so both bitmaps have equal strides and can be combined byte
    // by byte.
    LocalThreshold(gray, line, local, k);
    for (std::size_t i = 0; i < out.bits.size(); ++i)
        out.bits[i] &= local.bits[i];
}

} // namespace ocrelle
