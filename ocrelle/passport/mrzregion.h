#pragma once
// What the machine-readable line recogniser is handed for one line.
#include "layout.h"
#include "workimage.h"

#include <cstdint>

namespace ocrelle {

struct MrzRegion {
    const WorkImage* image = nullptr;
    LayoutRect rect;                // the line as the layout found it; read grown by one pixel
    const char* alphabet = nullptr; // the characters it may read
    void* context = nullptr;
    // Called once per printed position, left to right; code = the ASCII
    // character, distance 0..255 (lower is better).
    void (*onChar)(void* context, uint16_t code, int distance, uint8_t flag) = nullptr;
};

} // namespace ocrelle
