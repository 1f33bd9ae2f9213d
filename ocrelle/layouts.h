#pragma once
// The layouts: each crops the working image to its document, finds the head
// photo and the text lines, and leaves the field rectangles in CardLayout.
// Results: 0 done, 2 not a loaded 24-bit image (8 or 24 for the zone image;
// the image is released), 3 document or lines not found, 4 photo or zone
// missing.
#include "linefinder.h"

#include <vector>

namespace ocrelle {

// The start of every card layout: 2 when the image is not a loaded 24-bit
// one (it is released), 3 when the crop fails, else 0 with the card's size
// in the layout.
int StartCardLayout(WorkImage& image, CardLayout& layout, bool (*crop)(WorkImage&, LayoutRect&));

// The machine-readable zone on an image of the zone alone: NameRect line 1,
// NumberRect line 2.
int LayoutMrzRegion(WorkImage& image, CardLayout& layout);
// On a passport data page: crop, photo, then the zone below the photo.
// 0, 2 not 24-bit, 3 page not found or fewer than two lines, 4 blank zone.
int LayoutPassport(WorkImage& image, CardLayout& layout);
// Photo boxes found by their bright, flat borders.
void FindPassportPhoto(RowsView gray, LayoutRect& photo);
void FindDrivePermitPhoto(RowsView gray, int textRight, LayoutRect& photo);

// Both zone rectangles from the last two line boxes.
void SetMrzRects(CardLayout& layout, int lineCount, int width, int height);

// The second-generation card: name, sex and nation, birth, 1-4 address
// lines, number.
int LayoutNewIdCard(WorkImage& image, CardLayout& layout);
// The driving permit: the number line, the name line (sex and birth are cut
// from it by the reader) and one address line.
int LayoutDrivePermit(WorkImage& image, CardLayout& layout);
// The bright gap left of the permit's photo: sets the area's Right; false
// when no column between 2W/3 and 4W/5 qualifies.
bool FindDrivePermitTextRight(RowsView gray, LayoutRect& area);

// The photo at the right of a second-generation card, by texture edges.
void FindNewIdPhoto(RowsView gray, LayoutRect& photo);

// The first-generation card: name, sex and nation, birth, 0-4 address
// lines, issue and validity, number. 4 when the photo check fails.
int LayoutOldIdCard(WorkImage& image, CardLayout& layout);
// The bright gap right of its photo: sets the area's Left (the first column
// at or beyond 0.35 W when there is no gap).
bool FindOldIdTextLeft(RowsView gray, LayoutRect& area);
// The photo left of textLeft, by texture edges; false when the box is much
// brighter than the opposite corner (a card upside down) or both are blank.
bool FindOldIdPhoto(RowsView gray, int textLeft, LayoutRect& photo);
// A stray line 1 out when lines 2 and 3 stand beside the upper photo, and
// surplus lines after the birth line out when more than nine were found;
// the new line count.
int ArrangeOldIdLines(CardLayout& layout, int lineCount);
// Field rectangles of a first-generation card from its line boxes; 3 when
// the address would need a fifth line.
int SetOldIdFields(CardLayout& layout, int lineCount, int width, int height);

// Brightness per column (x = W/10 .. 9W/10 - 1, over the middle 4/5 of the
// rows) and its mean: where the text areas find their bright gaps.
std::vector<float> TextAreaProfile(RowsView gray, float& average);

} // namespace ocrelle
