#pragma once
// Pictures to look at: a generated page with its ground truth and what the
// layout of its type found drawn over it, and contact sheets of such pages.
#include "docgen.h"
#include "layout.h"

namespace docgen {

struct LayoutRun {
    int result = -1;       // the layout's result (CropToCard: 0 cropped, 3 not)
    ocrelle::CardLayout layout;
};

// Runs the layout of the document's type on its page.
LayoutRun RunLayout(const Document& document);

// The page with the truth (DrawTruth) and the layout's rectangles in page
// coordinates: field rectangles magenta, other text lines orange, the card
// and photo rectangles cyan.
ocrelle::Bitmap LayoutOverlay(const Document& document, const LayoutRun& run);

// The layout rectangle that stands for a ground-truth line of this role
// (addressIndex counts the address lines so far), or null for lines the
// layout does not report: labels, titles, the permit's birth line ...
const ocrelle::LayoutRect* FieldRectOf(const ocrelle::CardLayout& layout, DocType type, const std::string& role,
                                       int addressIndex);
// Whether every field rectangle, moved to the page, covers its line and the
// address line count agrees; why names the first miss.
bool LayoutCovers(const ocrelle::CardLayout& layout, const Truth& truth, std::string* why = nullptr);

// Pages scaled down to cells of cellWidth pixels, `columns` to a row.
ocrelle::Bitmap ContactSheet(const std::vector<ocrelle::Bitmap>& pages, int columns, int cellWidth);

} // namespace docgen
