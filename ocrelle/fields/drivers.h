#pragma once
// The recognition drivers of the identity cards and the driving permit: the
// page from a file, the layout, the reader, then the caller's record or text
// block, the result file and the head photo. Results: 0, 1 no file, 2 not
// loadable, 3 layout failed, or the reading is unreliable: read too poorly
// (first-generation card) or disproved by the card itself (a number whose
// check character or date fails, a birth date that names no day). An
// unreliable reading still fills the record, and the text block of the
// second-generation card and the permit; no result file is written.
#include "readertools.h"
#include "results.h"

namespace ocrelle {

class ProvinceList;

struct DriverTools {
    CellRecogniser& engine;
    LineCutter& cut;
    int currentYear;
    const ProvinceList& provinces;
};
// The library's own engine, segmentation, clock and province list.
DriverTools ProductionDriverTools();

int RecogCardToRecord(DriverTools& tools, DocKind kind, const char* path, RecogDetailRecord* rec, char writeResult,
                      int fieldMask, const char* headPath);
int RecogCardToBlock(DriverTools& tools, DocKind kind, const char* path, RecogTextBlock* out, char writeResult,
                     int fieldMask, const char* headPath);

// The head photo's rectangle when the layout found none (W, H of the image
// after the layout).
LayoutRect DefaultPhotoRect(DocKind kind, int width, int height);

} // namespace ocrelle
