#pragma once
// Character boxes: the connected ink components of a line bitmap, and the
// repairs the segmenters make on such a list. Right and Bottom exclude their
// column and row. Lists are vectors: no box is referred to across a change.
#include "linebitmap.h"

#include <cassert>
#include <vector>

namespace ocrelle {

struct ComponentBox {
    int32_t Gap = 0; // blank columns to the box before (<= 0 touching or overlapping)
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::vector<uint8_t> Bits; // the box's own pixels, LineBitmap bit order

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    std::size_t stride() const { return std::size_t(width() + 7) / 8; }
    // Edges move only through ReshapeCharBox, which keeps the pixels in step.
    bool ink(int c, int r) const
    {
        const std::size_t at = std::size_t(r) * stride() + std::size_t(c / 8);
        assert(c >= 0 && r >= 0 && at < Bits.size());
        return Bits[at] & (0x80 >> (c % 8));
    }
    void set(int c, int r) { Bits[std::size_t(r) * stride() + std::size_t(c / 8)] |= uint8_t(0x80 >> (c % 8)); }
};
using CharBoxes = std::vector<ComponentBox>;

int GapBetween(const ComponentBox& previous, const ComponentBox& box);

// What becomes of the components of 10 pixels or fewer: dropped as specks,
// or, for a thin face whose hairlines meet only at pixel corners, joined to
// what they touch at a corner (several such pieces touching one another
// make a box of their own when together they hold more than 10 pixels).
enum class SmallPieces { Dropped, JoinedAtCorners };

// Components of more than 10 pixels (4-connected) in the area, in bitmap
// coordinates, sorted stably by Left then Right, with their gaps.
CharBoxes FindComponents(const LineBitmap& bitmap, SegRect area, SmallPieces small = SmallPieces::Dropped);
int CompareComponentBoxes(const ComponentBox& a, const ComponentBox& b);

// Ink pixels of each row of the band, within its columns.
std::vector<int> RowInkProfile(const LineBitmap& bitmap, SegRect band);
struct ColumnInk {
    int count = 0, first = 0, last = 0;
};
// Per column of a box's bitmap: ink count and first and last ink row
// (an empty column gives 0, 0, 0).
std::vector<ColumnInk> ColumnInkProfile(const ComponentBox& box);
// Narrows the band's rows to its longest run of inked rows (10 rows of room
// above, 3 below).
void TrimLineBand(const LineBitmap& bitmap, SegRect& band);

// Moves a box's edges; the pixels inside the new edges are kept.
void ReshapeCharBox(ComponentBox& box, int left, int top, int right, int bottom);
// Boxes i and j become their union at the lower position.
void MergeCharBoxes(CharBoxes& boxes, int i, int j);
// Box i is cut at its thinnest column in its middle three sevenths; the
// column belongs to both parts.
void SplitWideBox(CharBoxes& boxes, int i);
void DeleteCharBoxes(CharBoxes& boxes, int first, int last);
CharBoxes CopyCharBoxes(const CharBoxes& source, int first, int n);
// Truncated means of the first n widths and heights; 0 and 0 for none.
void AverageCharBoxSize(const CharBoxes& boxes, int n, int* width, int* height);

} // namespace ocrelle
