#pragma once
// The second-generation identity card's fields, read from a laid-out card
// into the lines of the recognition state.
#include "readertools.h"

namespace ocrelle {

class ProvinceList;

void ReadNewIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces);
// The address lines alone (the reader's address step).
void ReadNewAddressLines(ReaderTools& tools, RecognitionState& s);

// Where the identity number's digits start in a cut of its line: the
// trailing run of boxes at one pitch, of a number's length, after a wider
// gap. start is the Left of its first box, gapLeft the Right of the box
// before it (-1 when none); false when no such run is found.
inline constexpr int MinNumberRun = 15, MaxNumberRun = 20;
bool NumberRunStart(const CharBoxes& boxes, int& start, int& gapLeft);

// The second-generation card's address units.
const std::string& NewIdAddressUnits();

} // namespace ocrelle
