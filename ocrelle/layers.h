#pragma once
// The outside components the library stands on, each behind a small
// interface: the production ones are ours, tests install doubles to make any
// step of the set-up fail. Set-up acquires them in a fixed order and gives
// back exactly what it acquired.
#include <memory>
#include <optional>
#include <string>

namespace ocrelle {

struct Bitmap;
struct ScanParams;
struct MrzRegion;

class Scanner {
public:
    virtual ~Scanner() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    // One page with these settings as a 24-bit landscape image; false on any
    // device error.
    virtual bool scan(const ScanParams&, Bitmap&) { return false; }
    // 0 when no front button is down, else the code of the first one down.
    virtual int pressedButton() { return 0; }
};

class GrayEngine {
public:
    virtual ~GrayEngine() = default;
    virtual int start() = 0; // 0 = ready
    virtual void stop() = 0;
};

// Converts image files between .bmp, .jpg and .tif.
class FormatConverter {
public:
    virtual ~FormatConverter() = default;
    virtual bool acquire() = 0;
    virtual void release() = 0;
    virtual bool convert(const char* source, const char* target) = 0;
};

// The machine-readable line recogniser.
class LineRecogniser {
public:
    virtual ~LineRecogniser() = default;
    virtual bool acquire() = 0;      // present, with its start, end and line entries
    virtual int start() = 0;         // 0 = started
    virtual bool bindCharset() = 0;  // its alphabet entry
    // Reads one line, calling the region's character callback per position.
    virtual void recogniseRegion(const MrzRegion&) {}
    virtual void end() = 0;
    virtual void release() = 0;
};

struct Layers {
    std::unique_ptr<Scanner> scanner;
    std::unique_ptr<GrayEngine> grayEngine;
    std::unique_ptr<FormatConverter> converter;
    std::unique_ptr<LineRecogniser> lineRecogniser;
    // The folder holding the library file, or none.
    std::optional<std::string> (*ownFolder)() = nullptr;
};

// The production layers.
Layers ProductionLayers();
// The production engine on a given template file (empty: the one beside
// the library).
std::unique_ptr<GrayEngine> TemplateGrayEngine(std::string templatePath = {});
// The layers in use; the production ones until a test installs others.
Layers& CurrentLayers();
// Releases what the current set-up holds, then installs the given layers.
void InstallLayers(Layers layers);

// The folder of the loaded file that holds this code, by dladdr.
std::optional<std::string> LibraryFolder();

} // namespace ocrelle
