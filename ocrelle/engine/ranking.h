#pragma once
// The ten nearest classes of a cell's feature among a list of classes, a
// class being as near as its nearest template. A list longer than the
// shortlist is first cut to the shortlist's classes of smallest coarse
// distance, then ranked by the full distance. The full distance of a
// template stops once it cannot enter the ten, so the answer is the plain
// passes' answer.
#include "features.h"
#include "templates.h"

#include <cstdint>
#include <vector>

namespace ocrelle {

// Classes kept by the coarse first choice of a large list.
inline constexpr int Shortlist = 200;
inline constexpr int RankedCount = 10;

struct RankedClass {
    int32_t distance;
    int cls;
};

// Distance = round(S * d^2), d the Euclidean distance of unit-length
// features, clamped to MaxCharDistance; S puts a correct best near 100-250
// and runner-ups above 350.
inline constexpr double DistanceScale = 1600.0;
int32_t ScaledDistance(int32_t ssd);

// At most RankedCount classes by ascending scaled distance, ties to the
// lower class.
std::vector<RankedClass> RankClasses(const TemplateSet& set, const Feature& f, const std::vector<int>& classes);

} // namespace ocrelle
