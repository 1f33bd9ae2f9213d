#include "features.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ocrelle {
namespace {

constexpr int Side = 32;         // normalised square
constexpr int Margin = 2;        // blank border inside the square
constexpr int Grid = 8;          // pooling cells per side
constexpr int Directions = 8;
constexpr int MinContrast = 40;  // gray levels between ink and paper

// Otsu threshold of a histogram; pixels <= t are ink.
int OtsuThreshold(const std::array<int, 256>& h, int total)
{
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += double(i) * h[std::size_t(i)];
    double sumB = 0, best = -1;
    int wB = 0, t = 0;
    for (int i = 0; i < 256; ++i) {
        wB += h[std::size_t(i)];
        if (!wB)
            continue;
        const int wF = total - wB;
        if (!wF)
            break;
        sumB += double(i) * h[std::size_t(i)];
        const double mB = sumB / wB, mF = (sum - sumB) / wF;
        const double between = double(wB) * wF * (mB - mF) * (mB - mF);
        if (between > best) {
            best = between;
            t = i;
        }
    }
    return t;
}

void Normalise(float* v, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += double(v[i]) * v[i];
    const float k = s > 0 ? float(1.0 / std::sqrt(s)) : 0.0f;
    for (int i = 0; i < n; ++i)
        v[i] *= k;
}

// std::lround of a value >= 0, without the library call.
long RoundHalfUp(float x)
{
    const long r = long(x);
    return x - float(r) >= 0.5f ? r + 1 : r;
}

void Quantise(const float* v, Feature& out)
{
    for (int i = 0; i < FeatureDim; ++i)
        out[std::size_t(i)] = uint8_t(std::min(255L, RoundHalfUp(v[i] * FeatureScale)));
}

} // namespace

bool CellFeature(const uint8_t* const* rows, int left, int top, int right, int bottom, Feature& out)
{
    if (!rows || right < left || bottom < top)
        return false;
    const int w = right - left + 1, h = bottom - top + 1;
    std::array<int, 256> hist{};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ++hist[rows[y][x]];
    const int t = OtsuThreshold(hist, w * h);
    double inkSum = 0, paperSum = 0;
    int inkN = 0, paperN = 0;
    for (int i = 0; i < 256; ++i) {
        if (i <= t) {
            inkSum += double(i) * hist[std::size_t(i)];
            inkN += hist[std::size_t(i)];
        } else {
            paperSum += double(i) * hist[std::size_t(i)];
            paperN += hist[std::size_t(i)];
        }
    }
    // A cell of ink alone has no paper inside: its paper is white.
    const float ink = inkN ? float(inkSum / inkN) : 0.0f;
    const float paper = paperN ? float(paperSum / paperN) : 255.0f;
    if (!inkN || paper - ink < MinContrast)
        return false;

    // Ink box inside the cell.
    int x0 = right, x1 = left, y0 = bottom, y1 = top;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (rows[y][x] <= t) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;

    // Ink darkness 0..1 of the box, scaled into the square keeping its
    // aspect, by area sampling (4 x 4 sub-samples per square pixel). A
    // sub-sample's source column depends on its column alone and its row
    // on its row alone, and darkness on the gray level alone: each is
    // worked out once, by the same arithmetic as per sub-sample.
    const float scale = float(Side - 2 * Margin) / float(std::max(bw, bh));
    const float offX = (Side - bw * scale) / 2, offY = (Side - bh * scale) / 2;
    const float range = paper - ink;
    std::array<float, 256> darkness{};
    for (int g = 0; g < 256; ++g)
        darkness[std::size_t(g)] = std::clamp((paper - float(g)) / range, 0.0f, 1.0f);
    constexpr int Sub = 4;
    // Source column (row) of each sub-sample, -1 outside the box.
    std::array<int, Side * Sub> srcX{}, srcY{};
    for (int u = 0; u < Side; ++u)
        for (int i = 0; i < Sub; ++i) {
            const float px = (u + (i + 0.5f) / Sub - offX) / scale;
            srcX[std::size_t(u * Sub + i)] = px < 0 || px >= bw ? -1 : std::clamp(int(std::floor(x0 + px)), x0, x1);
        }
    for (int v = 0; v < Side; ++v)
        for (int j = 0; j < Sub; ++j) {
            const float py = (v + (j + 0.5f) / Sub - offY) / scale;
            srcY[std::size_t(v * Sub + j)] = py < 0 || py >= bh ? -1 : std::clamp(int(std::floor(y0 + py)), y0, y1);
        }
    // One blank pixel around the square: the gradients read it as paper.
    constexpr int Pad = Side + 2;
    std::array<float, Pad * Pad> img{};
    for (int v = 0; v < Side; ++v)
        for (int u = 0; u < Side; ++u) {
            float acc = 0;
            for (int j = 0; j < Sub; ++j) {
                const int sy = srcY[std::size_t(v * Sub + j)];
                if (sy < 0)
                    continue;
                const uint8_t* row = rows[sy];
                for (int i = 0; i < Sub; ++i) {
                    const int sx = srcX[std::size_t(u * Sub + i)];
                    if (sx >= 0)
                        acc += darkness[row[sx]];
                }
            }
            img[std::size_t((v + 1) * Pad + u + 1)] = acc / (Sub * Sub);
        }

    // Sobel gradients, each split between its two nearest of 8 directions
    // and pooled bilinearly on the grid.
    std::array<float, FeatureDim> f{};
    auto at = [&](int x, int y) { return img[std::size_t((y + 1) * Pad + x + 1)]; };
    constexpr float cellSize = float(Side) / Grid;
    constexpr float pi = 3.14159265358979f;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1))
                             - (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1))
                             - (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            const float mag = std::sqrt(gx * gx + gy * gy);
            if (mag < 1e-4f)
                continue;
            float a = std::atan2(gy, gx) / (pi / 4);
            if (a < 0)
                a += Directions;
            const int d0 = int(a) % Directions, d1 = (d0 + 1) % Directions;
            const float wd1 = a - std::floor(a), wd0 = 1 - wd1;
            const float cx = (x + 0.5f) / cellSize - 0.5f, cy = (y + 0.5f) / cellSize - 0.5f;
            const int gx0 = int(std::floor(cx)), gy0 = int(std::floor(cy));
            const float fx = cx - gx0, fy = cy - gy0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const int cxi = gx0 + i, cyi = gy0 + j;
                    if (cxi < 0 || cyi < 0 || cxi >= Grid || cyi >= Grid)
                        continue;
                    const float ws = (i ? fx : 1 - fx) * (j ? fy : 1 - fy) * mag;
                    float* bin = &f[std::size_t((cyi * Grid + cxi) * Directions)];
                    bin[d0] += ws * wd0;
                    bin[d1] += ws * wd1;
                }
        }
    for (float& v : f)
        v = std::sqrt(v);
    Normalise(f.data(), FeatureDim);
    Quantise(f.data(), out);
    return true;
}

void CoarseFeature(const uint8_t* fine, uint8_t* coarse)
{
    constexpr int Half = Grid / 2;
    for (int cy = 0; cy < Half; ++cy)
        for (int cx = 0; cx < Half; ++cx)
            for (int d = 0; d < Directions; ++d) {
                int sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += fine[((2 * cy + j) * Grid + 2 * cx + i) * Directions + d];
                coarse[(cy * Half + cx) * Directions + d] = uint8_t((sum + 2) / 4);
            }
}

Feature MeanFeature(const Feature* features, int count)
{
    std::array<float, FeatureDim> m{};
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < FeatureDim; ++i)
            m[std::size_t(i)] += features[k][std::size_t(i)];
    Normalise(m.data(), FeatureDim);
    Feature out{};
    Quantise(m.data(), out);
    return out;
}

} // namespace ocrelle
