// A Tovrin container made from a Hunspell dictionary of Hungarian (hu_HU).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tovbuild.h"

namespace hungarian {

struct Stats {
    size_t stems = 0, skippedStems = 0, standalone = 0, stemRows = 0, endings = 0, classes = 0;
    size_t continuationEntries = 0, prefixEntries = 0, skippedEntries = 0;
};

// Table A: every stem as written (unless it needs an affix or is forbidden)
// and, for each of its suffix classes, the stem less each strip under a class
// of its own; table C: every suffix text of every class. A stem row meets an
// ending when their classes pair and the ending's condition bit is among the
// stem's: the suffixes the .aff allows after that stem, and no others. What
// is not built: prefixes, suffixes on suffixes (continuation classes) and
// compounding. maxStems 0 reads every stem.
tovbuild::Spec FromHunspell(const std::string& aff, const std::string& dic, size_t maxStems, Stats& stats);

}  // namespace hungarian
