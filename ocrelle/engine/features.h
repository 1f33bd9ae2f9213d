#pragma once
// Directional-gradient features of one character cell: the ink box found in
// the cell is scaled into a square, its gradients split over 8 directions
// and pooled on an 8 x 8 grid; the 512 values are square-rooted and scaled
// to unit length, then stored as bytes. Templates and cells go through the
// same code, so they compare.
#include <array>
#include <cstdint>

namespace ocrelle {

inline constexpr int FeatureDim = 512;
inline constexpr float FeatureScale = 1024.0f; // byte value of 1.0
using Feature = std::array<uint8_t, FeatureDim>;

// Gray rows (0 black .. 255 white) and an inclusive pixel box inside them.
// False when the box holds no ink against its background (blank, flat or
// empty box); the feature is then left unset.
bool CellFeature(const uint8_t* const* rows, int left, int top, int right, int bottom, Feature& out);

// Squared distance of two byte vectors of length N.
template <int N> inline int32_t SquaredDistance(const uint8_t* a, const uint8_t* b)
{
    int32_t s = 0;
    for (int i = 0; i < N; ++i) {
        const int32_t d = int32_t(a[i]) - int32_t(b[i]);
        s += d * d;
    }
    return s;
}
inline int32_t FeatureDistance(const uint8_t* a, const uint8_t* b) { return SquaredDistance<FeatureDim>(a, b); }

// The same pooled on a 4 x 4 grid (means of 2 x 2 cells), for a quick
// first choice among many templates.
inline constexpr int CoarseDim = 128;
void CoarseFeature(const uint8_t* fine, uint8_t* coarse);

inline int32_t CoarseDistance(const uint8_t* a, const uint8_t* b) { return SquaredDistance<CoarseDim>(a, b); }

// Mean of features, scaled to unit length again (one template of several
// renderings).
Feature MeanFeature(const Feature* features, int count);

} // namespace ocrelle
