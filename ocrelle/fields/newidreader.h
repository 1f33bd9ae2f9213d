#pragma once
// The second-generation identity card's fields, read from a laid-out card
// into the lines of the recognition state.
#include "readertools.h"

namespace ocrelle {

class ProvinceList;

void ReadNewIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces);
// The address lines alone (the reader's address step).
void ReadNewAddressLines(ReaderTools& tools, RecognitionState& s);

// The second-generation card's address units.
const std::string& NewIdAddressUnits();

} // namespace ocrelle
