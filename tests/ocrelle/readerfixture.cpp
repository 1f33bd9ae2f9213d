/*
 * Puts characters on a flat card by pairing a box with an engine answer at that box's top-left
 * corner; the page pixels stay blank. line() calls place() for each character and returns the
 * boxes, which a test hands to the cutter's hooks. From() then cuts such a list at a rectangle's
 * left edge, ignoring its other three sides.
 */
#include "readerfixture.h"

namespace ocrtest {

ReaderCard::ReaderCard(int width, int height) : state_(std::make_unique<ocrelle::RecognitionState>())
{
    Page page = FlatPage(width, height, 200);
    LoadPage(state_->Image, page);
    state_->Layout.CardWidth = width;
    state_->Layout.CardHeight = height;
}

ocrelle::ComponentBox ReaderCard::place(const PlacedChar& c)
{
    ocrelle::RecogCharResult r = Cands({}, 100);
    int k = 0;
    for (const char16_t* t : c.candidates) {
        const ocrelle::RecogCharResult one = Cands({t}, 100 + 50 * k);
        // Distances rise by 50, so three candidates get 100, 150 and 200.
        r.Codes[k] = one.Codes[0];
        r.Distances[k] = one.Distances[0];
        ++k;
    }
    engine.script(c.left, c.top, r);
    return Box(c.left, c.top, c.left + c.width, c.bottom);
}

ocrelle::CharBoxes ReaderCard::line(const std::u16string& text, int x0, int top, int bottom, int w, int gap)
{
    if (bottom < 0)
        bottom = top + 30;
    ocrelle::CharBoxes boxes;
    int x = x0;
    for (char16_t ch : text) {
        const char16_t t[2] = {ch, 0};
        boxes.push_back(place(PlacedChar{{t}, x, w, top, bottom}));
        x += w + gap;
    }
    return boxes;
}

ocrelle::CharBoxes From(const ocrelle::CharBoxes& boxes, const ocrelle::LayoutRect& r)
{
    ocrelle::CharBoxes out;
    for (const auto& b : boxes)
        if (b.Left >= r.Left)
            out.push_back(b);
    return out;
}

} // namespace ocrtest
