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

void Quantise(const float* v, Feature& out)
{
    for (int i = 0; i < FeatureDim; ++i)
        out[std::size_t(i)] = uint8_t(std::min(255L, std::lround(v[i] * FeatureScale)));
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
    // aspect, by area sampling (4 x 4 sub-samples per square pixel).
    const float scale = float(Side - 2 * Margin) / float(std::max(bw, bh));
    const float offX = (Side - bw * scale) / 2, offY = (Side - bh * scale) / 2;
    const float range = paper - ink;
    auto darkness = [&](float sx, float sy) {
        const int ix = std::clamp(int(std::floor(sx)), x0, x1), iy = std::clamp(int(std::floor(sy)), y0, y1);
        return std::clamp((paper - float(rows[iy][ix])) / range, 0.0f, 1.0f);
    };
    std::vector<float> img(std::size_t(Side * Side), 0.0f);
    constexpr int Sub = 4;
    for (int v = 0; v < Side; ++v)
        for (int u = 0; u < Side; ++u) {
            float acc = 0;
            for (int j = 0; j < Sub; ++j)
                for (int i = 0; i < Sub; ++i) {
                    const float px = (u + (i + 0.5f) / Sub - offX) / scale, py = (v + (j + 0.5f) / Sub - offY) / scale;
                    if (px < 0 || py < 0 || px >= bw || py >= bh)
                        continue;
                    acc += darkness(x0 + px, y0 + py);
                }
            img[std::size_t(v * Side + u)] = acc / (Sub * Sub);
        }

    // Sobel gradients, each split between its two nearest of 8 directions
    // and pooled bilinearly on the grid.
    std::array<float, FeatureDim> f{};
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= Side || y >= Side ? 0.0f : img[std::size_t(y * Side + x)];
    };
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
