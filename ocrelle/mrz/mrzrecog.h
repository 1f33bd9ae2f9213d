#pragma once
// The machine-readable line recogniser: one fixed-pitch OCR-B line of the
// gray working image, every printed position (fillers included) reported
// left to right with its best character of the alphabet and a distance
// 0..255 (smaller is better).
#include "cardcrop.h"
#include "engine/engine.h"

#include <string>
#include <string_view>

namespace ocrelle {

struct MrzCharBox {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // inclusive, image pixels
};

struct MrzLineRequest {
    RowsView gray{};        // the working image's gray rows
    LayoutRect line{};      // the line rectangle, inclusive, image coordinates
    std::string_view alphabet; // the characters a position may be
    // Once per position, left to right; false ends the line there.
    bool (*onChar)(void* context, char ch, uint8_t distance, const MrzCharBox& box) = nullptr;
    // Asked before each position; false ends the line there.
    bool (*keepGoing)(void* context) = nullptr;
    void* context = nullptr;
};

// Starts with the templates beside the library (or the given file);
// 0 = ready, else the EngineStatus value.
int StartMrzRecogniser();
EngineStatus StartMrzRecogniser(const std::string& templatePath);
void StopMrzRecogniser();
bool MrzRecogniserStarted();

// The positions reported; -1 when the recogniser is not started.
int RecogniseMrzLine(const MrzLineRequest& request);

// Pitch and first centre of the line last read, for pictures and tests.
struct MrzPitch {
    double first = 0, pitch = 0;
    int slots = 0;
};
MrzPitch LastMrzPitch();

} // namespace ocrelle
