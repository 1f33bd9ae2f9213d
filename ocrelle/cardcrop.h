#pragma once
// Mean and variance of gray rectangles, the card crop of each document type
// and the page crop after a whole-area scan. A crop replaces the image by the
// card area and records where it lay in CardRect; it fails without change.
#include "layout.h"
#include "workimage.h"

namespace ocrelle {

// 8-bit rows to take statistics over; width in bytes (3W for colour rows).
struct RowsView {
    uint8_t* const* rows;
    int width;
    int height;
};
inline RowsView grayView(const WorkImage& im) { return {im.GrayRows.data(), im.width(), im.height()}; }

// Mean and population variance; the rectangle is clamped to the rows, and a
// rectangle of no pixels gives 0 and 0.
void RectMeanVariance(RowsView rows, int top, int left, int width, int height, float* mean, float* variance);
// The same from exact sums of count pixels and of their squares (count > 0).
void MeanVarianceOfSums(uint64_t sum, uint64_t squares, uint64_t count, float* mean, float* variance);
struct Stat {
    float m = 0, v = 0;
};
inline Stat RectStats(RowsView rows, int top, int left, int width, int height)
{
    Stat s;
    RectMeanVariance(rows, top, left, width, height, &s.m, &s.v);
    return s;
}
// Columns firstColumn..lastColumn (inclusive) of one row.
void RowSegmentMeanVariance(RowsView rows, int row, int firstColumn, int lastColumn, float* mean, float* variance);

bool CropOldIdCard(WorkImage& image, LayoutRect& cardRect);
bool CropNewIdCard(WorkImage& image, LayoutRect& cardRect);
bool CropDrivePermit(WorkImage& image, LayoutRect& cardRect);
bool CropPassportPage(WorkImage& image, LayoutRect& cardRect);
// First-generation card only; on and off so tests can see its effect alone.
void BlankOldIdCorner(WorkImage& image, float cardMean);

bool CropToCard(WorkImage& image, LayoutRect& cardRect);

// Replaces the image by columns left..right and rows top..bottom (inclusive,
// clamped); false when nothing would remain.
bool CropImage(WorkImage& image, LayoutRect& cardRect, int left, int top, int right, int bottom);

} // namespace ocrelle
