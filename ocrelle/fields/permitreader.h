#pragma once
// The driving permit's fields: the holder's number after its label, the
// name and the sex from one line, up to five address lines; the birth date
// comes from the number.
#include "readertools.h"

namespace ocrelle {

void ReadDrivePermitFields(ReaderTools& tools, RecognitionState& s);
void ReadPermitAddressLines(ReaderTools& tools, RecognitionState& s);

// Grows the name rectangle up and down over the rows that still belong to
// its text, between the number line and the first address line.
void ExpandPermitNameRect(RowsView gray, CardLayout& layout);
// The candidates 河, 北, 省, 市, 县 taken first in the head of the line.
void FixHebeiAuthority(RecogCharLine& line);

const std::string& PermitAddressUnits();

} // namespace ocrelle
