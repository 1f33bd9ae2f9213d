// A whole recognition of a page file, as the scan command asks for it: the
// first byte picks the document, the rest is the page as a BMP file.
#include "fuzzinput.h"
#include "layers.h"
#include "ocrelle.h"

#include <cstring>

namespace {

// No scanner is ever reached: the pages are files.
struct NoScanner : ocrelle::Scanner {
    bool open() override { return true; }
    void close() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ocrelle::Layers layers = ocrelle::ProductionLayers();
    layers.scanner = std::make_unique<NoScanner>();
    ocrelle::InstallLayers(std::move(layers));
    if (LoadIdcardLibrary() != 0)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string path = fuzzinput::writeFile("page.bmp", data + 1, size - 1);
    const std::string head = fuzzinput::folder() + "/head.bmp";
    RecogTextBlock out;
    std::memset(&out, 0, sizeof out);
    switch (data[0] % 5) {
    case 0: RecogNewIdcardOnlyALL(path.c_str(), &out, 0, 63, head.c_str()); break;
    case 1: RecogIdcardOnlyALL(path.c_str(), &out, 0, 0, 63, head.c_str()); break;
    case 2: RecogDPOnlyALL(path.c_str(), &out, 0, 63, head.c_str()); break;
    case 3: RecogPassPortOnlyALL(path.c_str(), &out, 0, 63, head.c_str()); break;
    default: RecogPassPortOnlyALL_Region(path.c_str(), &out, 0, 63); break;
    }
    return 0;
}
