#pragma once
// The first-generation identity card's fields: number, sex and nation,
// name, birth date, address lines, issue date and validity.
#include "readertools.h"

namespace ocrelle {

class ProvinceList;

void ReadOldIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces);
// The address lines; valueLeft is the sex line's value column.
void ReadOldAddressLines(ReaderTools& tools, RecognitionState& s, int valueLeft);

const std::string& OldIdAddressUnits();

} // namespace ocrelle
