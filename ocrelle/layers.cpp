#include "layers.h"

#include "imagefile.h"
#include "scanner/sanescanner.h"
#include "setup.h"

#include <dlfcn.h>

namespace ocrelle {
namespace {

// The character engine lives inside the library; starting it needs nothing.
class BuiltInGrayEngine : public GrayEngine {
public:
    int start() override { return 0; }
    void stop() override {}
};

class FileConverter : public FormatConverter {
public:
    bool acquire() override { return true; }
    void release() override {}
    bool convert(const char* source, const char* target) override { return ConvertImageFile(source, target); }
};

class BuiltInLineRecogniser : public LineRecogniser {
public:
    bool acquire() override { return true; }
    int start() override { return 0; }
    bool bindCharset() override { return true; }
    void end() override {}
    void release() override {}
};

} // namespace

std::optional<std::string> LibraryFolder()
{
    Dl_info info{};
    static const int anchor = 0;
    if (!dladdr(&anchor, &info) || !info.dli_fname || !*info.dli_fname)
        return std::nullopt;
    std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

Layers ProductionLayers()
{
    Layers l;
    l.scanner = MakeSystemScanner();
    l.grayEngine = std::make_unique<BuiltInGrayEngine>();
    l.converter = std::make_unique<FileConverter>();
    l.lineRecogniser = std::make_unique<BuiltInLineRecogniser>();
    l.ownFolder = LibraryFolder;
    return l;
}

Layers& CurrentLayers()
{
    static Layers layers = ProductionLayers();
    return layers;
}

void InstallLayers(Layers layers)
{
    TearDownLibrary();
    CurrentLayers() = std::move(layers);
}

} // namespace ocrelle
