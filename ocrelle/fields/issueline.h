#pragma once
// The first-generation card's issue line: the issue date and the validity
// term, read and rewritten into one fixed text
// "YYYY年M月D日签发有效期限" + one of 10年, 20年, 长期, 3个月. TrimLineBox, which
// narrows a line rectangle to its ink, lives here too.
#include "readertools.h"

#include <string>

namespace ocrelle {

// A flat rectangle (variance under 50) comes back with Left = Right = 0.
void TrimLineBox(RowsView gray, LayoutRect& r);

// Cuts IssueValidityRect, recognises every box and places the date signs.
void ReadIssueLine(ReaderTools& tools, RecognitionState& s);
// The sign placement and the digit pass on a recognised line.
void PlaceIssueSigns(CellRecogniser& engine, RecogCharLine& line, const CharCellLine& cells);

// Rewrites the line; year goes in as the birth year (0 unknown) and comes
// out as the issue year.
void ReadValidityPeriod(RecogCharLine& line, int& year, int& month, int& day, std::string& term, int currentYear);

} // namespace ocrelle
