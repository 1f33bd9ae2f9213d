#pragma once
// Measures the box repairs share: column overlap and span of two boxes, the
// narrower width, and the repeated split of the widest box.
#include "components.h"

#include <algorithm>

namespace ocrelle {

inline int BoxCount(const CharBoxes& b) { return int(b.size()); }
// Columns two boxes have in common (negative: the blank between them).
inline int Overlap(const CharBoxes& b, int i, int j)
{
    return std::min(b[std::size_t(i)].Right, b[std::size_t(j)].Right) - std::max(b[std::size_t(i)].Left, b[std::size_t(j)].Left);
}
// Width of the union of two boxes.
inline int Span(const CharBoxes& b, int i, int j)
{
    return std::max(b[std::size_t(i)].Right, b[std::size_t(j)].Right) - std::min(b[std::size_t(i)].Left, b[std::size_t(j)].Left);
}
inline int Narrower(const CharBoxes& b, int i, int j)
{
    return std::min(b[std::size_t(i)].width(), b[std::size_t(j)].width());
}

// Splits the widest box (the first of equals) while it is wider than
// limit(boxes, widest); a negative limit, a box that does not split, or a
// split that leaves a part as wide as the box (a box of two or three
// columns) stops.
template <typename Limit>
void SplitWidestWhile(CharBoxes& b, Limit limit)
{
    while (!b.empty()) {
        int widest = 0;
        for (int i = 1; i < BoxCount(b); ++i)
            if (b[std::size_t(i)].width() > b[std::size_t(widest)].width())
                widest = i;
        const int most = limit(b, widest);
        if (most < 0 || b[std::size_t(widest)].width() <= most)
            return;
        const int before = BoxCount(b), width = b[std::size_t(widest)].width();
        SplitWideBox(b, widest);
        if (BoxCount(b) == before || std::max(b[std::size_t(widest)].width(), b[std::size_t(widest) + 1].width()) >= width)
            return;
    }
}

} // namespace ocrelle
