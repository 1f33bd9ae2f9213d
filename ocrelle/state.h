#pragma once
// The one recognition state of the library. Every recognition export
// overwrites it from the start; the export guard serialises all calls.
#include "layout.h"
#include "records.h"
#include "workimage.h"

#include <mutex>

namespace ocrelle {

// The candidates of one text line; at most MaxLineChars, later ones dropped.
struct RecogCharLine {
    int32_t Count = 0;
    RecogCharResult Chars[MaxLineChars]{};
    bool append(const RecogCharResult& c);
    void clear() { Count = 0; }
};

// Character cells parallel to a RecogCharLine, in working-image pixels.
struct CharCellLine {
    int32_t Count = 0;
    CharCellImage Cells[MaxLineChars]{};
    bool append(const CharCellImage& c);
    void clear() { Count = 0; }
};

struct RecognitionState {
    WorkImage Image;
    CardLayout Layout;
    int ActiveFieldMask = 0;
    RecogCharLine NameChars, LineChars, BirthChars, NumberChars, ValidityChars;
    CharCellLine NameCells, LineCells, BirthCells, NumberCells, ValidityCells;
    RecogCharLine AddressChars[MaxAddressLines];
    CharCellLine AddressCells[MaxAddressLines];
    bool SexCharFound = false;
};

RecognitionState& State();

// Taken by every export; recursive so an export may call another.
std::recursive_mutex& ExportMutex();

} // namespace ocrelle
