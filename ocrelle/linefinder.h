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

} // namespace ocrelle
