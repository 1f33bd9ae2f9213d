#pragma once
// The text-line finder: rows darker than their neighbourhood become line
// candidates, grow while they stay textured, get their horizontal extent
// from a column profile and are kept or dropped by their texture. Boxes are
// inclusive, in card-image coordinates, top to bottom in TextLines.
#include "cardcrop.h"
#include "layout.h"

namespace ocrelle {

// The machine-readable-zone variant: the line count, -1 when a box is
// empty, 0 when the candidates overflow.
int FindMrzTextLines(RowsView gray, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight);

// Layouts of the machine-readable zone: on an image of the zone alone.
// 0 both lines set (NameRect line 1, NumberRect line 2), 2 not an 8 or
// 24-bit image, 3 fewer than two lines, 4 the zone is blank.
int LayoutMrzRegion(WorkImage& image, CardLayout& layout);
// On a passport data page: crop, photo, then the zone below the photo.
// 0, 2 not 24-bit, 3 page not found or fewer than two lines, 4 blank zone.
int LayoutPassport(WorkImage& image, CardLayout& layout);
// Photo boxes found by their bright, flat borders.
void FindPassportPhoto(RowsView gray, LayoutRect& photo);
void FindDrivePermitPhoto(RowsView gray, int textRight, LayoutRect& photo);

// Both zone rectangles from the last two line boxes.
void SetMrzRects(CardLayout& layout, int lineCount, int width, int height);

} // namespace ocrelle
