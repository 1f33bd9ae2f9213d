#pragma once
// What the field readers stand on: the character engine, the segmentation
// entries that cut a line rectangle into character boxes, and the current
// year. Drivers hand the production ones in; tests hand scripted ones.
#include "cellengine.h"
#include "components.h"
#include "state.h"

namespace ocrelle {

// The field-line entries. A layout rectangle goes in as it stands; the
// entries clamp it, and an empty or inverted one gives no boxes. Each
// returns 0 when the cut failed.
class LineCutter {
public:
    virtual ~LineCutter() = default;
    virtual int Number(RowsView gray, const LayoutRect& r, CharBoxes& out) = 0;
    virtual int PermitNumber(RowsView gray, const LayoutRect& r, CharBoxes& out) = 0;
    virtual int Birth(RowsView gray, const LayoutRect& r, CharBoxes& out) = 0;
    virtual int Short(RowsView gray, const LayoutRect& r, CharBoxes& out, int mode) = 0;
    virtual int Name(RowsView gray, const LayoutRect& r, CharBoxes& out) = 0;
    virtual int Text(RowsView gray, const LayoutRect& r, CharBoxes& out, int lineIndex) = 0;
    virtual int PermitAddress(RowsView gray, const LayoutRect& r, CharBoxes& out, int lineIndex) = 0;
    virtual int Issue(RowsView gray, const LayoutRect& r, CharBoxes& out) = 0;
};

struct ReaderTools {
    CellRecogniser& engine;
    LineCutter& cut;
    int currentYear;
};

// A cell of the gray image from box edges, clamped to the image.
CharCellImage MakeCell(const WorkImage& image, int top, int bottom, int left, int right);
inline CharCellImage PlainCell(const WorkImage& image, const ComponentBox& b)
{
    return MakeCell(image, b.Top, b.Bottom, b.Left, b.Right);
}

// Layout rectangle of a text line as a segmentation rectangle.
inline SegRect SegOf(const LayoutRect& r) { return SegRect{r.Left, r.Top, r.Right, r.Bottom}; }

// Stores a cell and a result at position p of a pair of lines; the lines'
// Counts are set by the caller. Positions past the room are dropped.
void Put(RecogCharLine& line, CharCellLine& cells, int p, const CharCellImage& cell, const RecogCharResult& r);
// Empties both lines (every record, not only the counts).
void ClearLines(RecogCharLine& line, CharCellLine& cells);

// A cut that failed or gave no box.
inline bool FailedCut(int result, const CharBoxes& boxes) { return result == 0 || boxes.empty(); }
// The second-last text line, widened by 7 (bounded below the image's right
// and bottom edges), as the number line in place of one that did not cut;
// its Left is the line's own plus leftShift. One address line fewer. False
// when the layout has no such line.
bool UseSecondLastLineAsNumber(RecognitionState& s, int leftShift);
// A first address line of fewer than five boxes is dropped: the later lines
// move up. True when it was.
bool DropShortFirstAddressLine(CardLayout& layout, int k, const CharBoxes& boxes);
// Address lines at or past the layout's count hold nothing.
void ClearUnusedAddressLines(RecognitionState& s);

// Boxes i + r - 1 and i + r tried as one character: merged on a copy of
// the count boxes from i, read over the Chinese classes with the cell one
// column in and one row out. True when one of the top k candidates is in
// units; it then leads, its distance capped at cap (none when cap < 0).
bool ReadTwoBoxUnit(CellRecogniser& engine, const WorkImage& image, const CharBoxes& boxes, int i, int count, int r,
                    const std::string& units, int k, int cap, CharCellImage& cell, RecogCharResult& result);

// Where the identity number's digits start on the page inside its line
// rectangle: the trailing group of ink columns at one pitch, after a wider
// gap, much wider than the line is high. start is its first column, gapLeft
// the last ink column before it (-1 when none); false when no such group
// is found.
bool NumberRunStart(RowsView gray, const LayoutRect& line, int& start, int& gapLeft);

// The number text: Codes[0] of every character joined.
std::string NumberText(const RecogCharLine& number);

// Birth-date normalisation of the card readers; the permit's day rule adds
// 20 where the cards' does not.
struct BirthDate {
    int year = 0, month = 0, day = 0;
};
BirthDate NormaliseBirth(BirthDate d, bool permitDayRule = false);
// Codes[0] from character 0: the year's four digits, 年, the month without a
// leading zero, 月, and with withDay the day and 日; Count set. Records past
// the old Count start empty.
void WriteBirthLine(RecogCharLine& line, const BirthDate& d, bool withDay);
// The number line with the date digits rewritten and its last records moved
// to the end of the standard length: 15 (two-digit year) or 18. A reading
// of some but not 15 characters meant for 15 places stays as read.
void RewriteNumberLine(RecogCharLine& number, const BirthDate& d, bool fifteen);

} // namespace ocrelle
