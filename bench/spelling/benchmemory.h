// Memory figures of the spelling benchmarks.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

namespace spellbench {

// The process's peak resident set, test data included, in KB.
inline long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Heap in use now, in KB: what an engine holds shows as the difference
// (the freed test-data heap is reused, so resident memory alone would not
// show the engine).
inline long HeapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

}  // namespace spellbench
