#pragma once
// The head of a recognised first address line checked against the province
// list: where the province and city names end is found from the candidates,
// and a table entry that matches well enough is written over the head.
#include "province.h"
#include "state.h"

namespace ocrelle {

void CorrectAddress(const ProvinceList& list, RecogCharLine& line);

} // namespace ocrelle
