#pragma once
// Field-line segmentation: a line rectangle of the working image (right and
// bottom excluded) becomes character boxes in working-image coordinates,
// ordered left to right. Each entry binarises, labels, repairs the list for
// its kind of line and keeps nothing between calls. A rectangle is clamped
// to the image; an empty one gives an empty list.
#include "components.h"

namespace ocrelle {

// Identity-card number lines: 15 or 18 boxes wanted, label and marks cut,
// widths of touching digits evened out.
int SegmentNumberLine(RowsView gray, SegRect line, CharBoxes& out);
// Driving-permit number line.
int SegmentPermitNumberLine(RowsView gray, SegRect line, CharBoxes& out);

// Birth-date line: label cut, broken strokes joined, boxes under 10 rows
// dropped.
int SegmentBirthLine(RowsView gray, SegRect line, CharBoxes& out);
// Short probes (mode 5 also joins pairs with a small blank; 3 and 4 do
// not). A rectangle with no width or height gives 0 and an empty list.
int SegmentShortLine(RowsView gray, SegRect line, CharBoxes& out, int mode);

// Name line: one box per character, label and stray marks cut.
int SegmentNameLine(RowsView gray, SegRect line, CharBoxes& out);

// Identity-card address lines: one box per character, parts joined.
int SegmentTextLine(RowsView gray, SegRect line, CharBoxes& out);
// The first-generation issue-and-validity line: as an address line, then
// boxes over 1.5 regular widths split (not the last two).
int SegmentIssueLine(RowsView gray, SegRect line, CharBoxes& out);
// Driving-permit address lines: a tail behind a wide blank cut.
int SegmentPermitAddressLine(RowsView gray, SegRect line, CharBoxes& out);

// Repairs of a number line's boxes in line coordinates. 1 when every step
// ran, 0 when they stopped early (under 5 boxes, no positive blank); the
// list is used as left either way. RefineNumberBoxes reads SexCharFound.
int RefineNumberBoxes(CharBoxes& boxes, bool sexCharFound);
int RefinePermitNumberBoxes(CharBoxes& boxes);
int RefineNameBoxes(CharBoxes& boxes, bool sexCharFound);
// The name entry's last checks: a label, a far tail, a first box above.
void CheckNameBoxes(CharBoxes& boxes);
int RefineBirthBoxes(CharBoxes& boxes, bool sexCharFound);
int RefineShortBoxes(CharBoxes& boxes, int mode);
// 1 after the last step or with one box left, 0 when they stopped early
// (no box, no positive blank, no box as high as the mean).
int RefineTextBoxes(CharBoxes& boxes, bool sexCharFound);
int RefinePermitAddressBoxes(CharBoxes& boxes);
// The issue line's last step: boxes over 1.5 regular widths are split
// while the line has fewer than 20; the last two never.
void SplitWideIssueBoxes(CharBoxes& boxes);
// Evens out the boxes of digits that nearly touch (coordinates only).
void RegulariseNumberWidths(CharBoxes& boxes);

} // namespace ocrelle
