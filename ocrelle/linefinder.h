#pragma once
// The text-line finder: rows darker than their neighbourhood become line
// candidates, grow while they stay textured, get their horizontal extent
// from a column profile and are kept or dropped by their texture. Boxes are
// inclusive, in card-image coordinates, top to bottom in TextLines.
#include "cardcrop.h"
#include "layout.h"

namespace ocrelle {

// The machine-readable-zone variant: the line count, or -1 when a box is
// empty.
int FindMrzTextLines(RowsView gray, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight);

// The second-generation card variant: bridges small gaps inside a line,
// lets the number line under the photo reach the card's right edge, and
// inserts boxes into large gaps when fewer than four lines were found.
int FindNewIdTextLines(RowsView gray, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight);
// The driving-permit variant: lines above the photo, at most five, two lines
// less than 5 rows apart merged.
int FindDrivePermitTextLines(RowsView gray, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight);
// The first-generation card variant: lines right of the text's left edge,
// each trimmed to its ink, nearly touching boxes joined, narrow ones
// dropped. 0 when more than 200 candidate rows are listed (a flat card).
int FindOldIdTextLines(RowsView gray, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight);
// Narrows a box to its ink: the right end to the first textured strip from
// the right (plus 10), the left end to the first dark textured strip.
void TrimLineEnds(RowsView gray, LayoutRect& box);

} // namespace ocrelle
