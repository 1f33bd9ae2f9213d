#pragma once
// Helpers of the Ocrelle tests: GBK texts, hand-built characters and lines,
// layer doubles that log what they are asked, and pages built by code.
#include "layers.h"
#include "results.h"
#include "state.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace ocrtest {

std::string G(const char16_t* utf16); // GBK bytes of a UTF-16 text

// One character per GBK character of the text, with this best distance.
ocrelle::RecogCharResult Char(const std::string& gbkChar, int distance = 100);
void SetLine(ocrelle::RecogCharLine& line, const std::u16string& text, int distance = 100);
// Cells side by side: each w wide, gap apart, from x0, rows top..bottom.
void SetCells(ocrelle::CharCellLine& cells, int count, int x0, int top, int bottom, int w = 30, int gap = 10);

// Doubles of the layers that record every call in one log and fail the step
// named in failAt ("scanner.open", "engine.start", "converter.acquire",
// "recogniser.acquire", "recogniser.start", "recogniser.bindCharset").
struct LayerLog {
    std::vector<std::string> calls;
    std::string failAt;
    int held = 0; // acquired and not yet given back, over all layers
};
ocrelle::Layers DoubleLayers(LayerLog& log, const std::string& folder = "");

// Pages: a flat page of one gray level, or a card of one level on a margin.
struct Page {
    int width, height;
    std::vector<uint8_t> gray; // row-major
    uint8_t& at(int x, int y) { return gray[std::size_t(y) * width + x]; }
    void fill(int x0, int y0, int x1, int y1, uint8_t v); // inclusive
};
Page FlatPage(int w, int h, uint8_t v);
// Installs a gray page as the working image (colour = gray three times).
void LoadPage(ocrelle::WorkImage& image, const Page& page);
// The same page as a file image (24-bit, gray levels).
ocrelle::Bitmap PageBitmap(const Page& page);

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace ocrtest
