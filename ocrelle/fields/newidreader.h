#pragma once
// The second-generation identity card's fields, read from a laid-out card
// into the lines of the recognition state.
#include "readertools.h"

namespace ocrelle {

class ProvinceList;

void ReadNewIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces);
// The address lines alone (the reader's address step).
void ReadNewAddressLines(ReaderTools& tools, RecognitionState& s);

// Where the identity number's digits start on the page inside its line
// rectangle: the trailing group of ink columns at one pitch, after a wider
// gap, much wider than the line is high. start is its first column, gapLeft
// the last ink column before it (-1 when none); false when no such group
// is found.
inline constexpr int MinNumberRun = 15;
bool NumberRunStart(RowsView gray, const LayoutRect& line, int& start, int& gapLeft);

// The second-generation card's address units.
const std::string& NewIdAddressUnits();

} // namespace ocrelle
