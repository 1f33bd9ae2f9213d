#pragma once
// Binarisation of one text line: a strip-wise Otsu threshold and a local
// mean-and-deviation threshold, ink only where both call a pixel dark.
// Line rectangles here exclude their right column and bottom row.
#include "cardcrop.h"

#include <cstdint>
#include <vector>

namespace ocrelle {

struct SegRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const SegRect&, const SegRect&) = default;
};

// Clamped to the rows; a rectangle with right <= left or bottom <= top is
// empty instead of being read mirrored beyond the image.
SegRect ClampToImage(SegRect r, RowsView rows);

// One bit per pixel, ink set; bit 0x80 is the leftmost column of a byte.
struct LineBitmap {
    int width = 0, height = 0;
    std::size_t stride = 0;
    std::vector<uint8_t> bits;

    void allocate(int w, int h);
    bool ink(int c, int r) const { return bits[std::size_t(r) * stride + std::size_t(c / 8)] & (0x80 >> (c % 8)); }
    void set(int c, int r) { bits[std::size_t(r) * stride + std::size_t(c / 8)] |= uint8_t(0x80 >> (c % 8)); }
    const uint8_t* row(int r) const { return bits.data() + std::size_t(r) * stride; }
};

// Sets the pixels darker than the Otsu threshold of the rectangle and
// returns it; among equal criterion values the lowest threshold wins.
int HistogramThreshold(RowsView gray, SegRect line, LineBitmap& out);
// Sets the pixels darker than mean + k * deviation of their 14 x 14 window.
void LocalThreshold(RowsView gray, SegRect line, LineBitmap& out, float k);
// Both passes ANDed; the rightmost W mod stripCount columns stay white.
void BinarizeLine(RowsView gray, SegRect line, LineBitmap& out, int stripCount, float k);

} // namespace ocrelle
