/*
 * A fixed table from document type to scan settings.
 */
#include "scanner/scanparams.h"

#include <cstdint>

namespace ocrelle {

ScanParams ScanParamsFor(int docType)
{
    // The cast drops the high half: 0x10004 picks row 4, while 5 or 7 falls to the default.
    switch (static_cast<int16_t>(docType & 0xFFFF)) {
    case 1:
    case 2:
    case 3: return {300, 0, 15, 256, 365, 1};
    case 4: return {300, 0, 15, 345, 494, 3};
    case 6: return {300, 0, 15, 210, 328, 1};
    case 8: return {200, 25, 0, 316, 562, 1};
    case 10: return {300, 0, 15, 410, 680, 0};
    default: return {300, 0, 15, 256, 365, 0};
    }
}

} // namespace ocrelle
