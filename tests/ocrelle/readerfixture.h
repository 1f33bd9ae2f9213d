#pragma once
// A laid-out card for reader tests: lines of characters placed by hand, each
// character one box that the scripted cutter returns and one script that
// the scripted engine answers for it.
#include "ocrtest.h"
#include "scriptedengine.h"

#include <string>
#include <vector>

namespace ocrtest {

struct PlacedChar {
    std::vector<const char16_t*> candidates; // best first
    int left, width, top, bottom;
};

class ReaderCard {
public:
    ReaderCard(int width, int height);

    // Characters of text from x0, each w wide with gap between, rows
    // top..bottom; returns their boxes.
    ocrelle::CharBoxes line(const std::u16string& text, int x0, int top, int bottom = -1, int w = 30, int gap = 6);
    // One character with its own candidates.
    ocrelle::ComponentBox place(const PlacedChar& c);

    ocrelle::RecognitionState& state() { return *state_; }
    ocrelle::ReaderTools tools() { return ocrelle::ReaderTools{engine, cutter, 2024}; }

    ScriptedEngine engine;
    ScriptedCutter cutter;

private:
    std::unique_ptr<ocrelle::RecognitionState> state_;
};

// The boxes of a list that lie at or right of the rectangle's Left.
ocrelle::CharBoxes From(const ocrelle::CharBoxes& boxes, const ocrelle::LayoutRect& r);

} // namespace ocrtest
