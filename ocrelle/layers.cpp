/*
 * Wires the library's own engine, converter, line recogniser and scanner into the interfaces that
 * set-up works through. The adapters are thin: they forward to code linked into the library, so
 * their acquire steps succeed at once. One static Layers object holds the set in use, and
 * InstallLayers swaps its contents.
 */
#include "layers.h"

#include "engine/engine.h"
#include "imagefile.h"
#include "mrz/mrzrecog.h"
#include "passport/mrzregion.h"
#include "scanner/sanescanner.h"
#include "setup.h"

#include <dlfcn.h>

namespace ocrelle {
namespace {

// The character engine lives inside the library; starting it loads the
// template file beside the library.
class BuiltInGrayEngine : public GrayEngine {
public:
    explicit BuiltInGrayEngine(std::string path) : path_(std::move(path)) {}
    int start() override { return path_.empty() ? LoadGrayChineseLibrary(nullptr) : int(StartGrayEngine(path_)); }
    void stop() override { FreeGrayChineseLibrary(nullptr); }

private:
    std::string path_;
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
    int start() override { return StartMrzRecogniser(); }
    bool bindCharset() override { return true; }
    void end() override { StopMrzRecogniser(); }
    void release() override {}
    void recogniseRegion(const MrzRegion& region) override
    {
        // Without pixels or a callback there is nothing to read or nobody to tell, so the region
        // is skipped silently.
        if (!region.image || !region.onChar)
            return;
        MrzLineRequest q;
        q.gray = grayView(*region.image);
        q.line = region.rect;
        q.alphabet = region.alphabet ? region.alphabet : "";
        q.context = const_cast<MrzRegion*>(&region);
        // The lambda captures nothing; the region travels as the context pointer and is only read
        // here. Going through unsigned char keeps a character above 127 from being sign-extended:
        // 0xE9 arrives as 0x00E9, not 0xFFE9.
        q.onChar = [](void* context, char ch, uint8_t distance, const MrzCharBox&) {
            const auto* r = static_cast<const MrzRegion*>(context);
            r->onChar(r->context, uint16_t(static_cast<unsigned char>(ch)), distance, 0);
            return true;
        };
        RecogniseMrzLine(q);
    }
};

} // namespace

std::optional<std::string> LibraryFolder()
{
    Dl_info info{};
    // Its address lies in the loaded file holding this code, so dladdr names the library rather
    // than the program using it.
    static const int anchor = 0;
    if (!dladdr(&anchor, &info) || !info.dli_fname || !*info.dli_fname)
        return std::nullopt;
    std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::unique_ptr<GrayEngine> TemplateGrayEngine(std::string templatePath)
{
    return std::make_unique<BuiltInGrayEngine>(std::move(templatePath));
}

Layers ProductionLayers()
{
    Layers l;
    l.scanner = MakeSystemScanner();
    l.grayEngine = TemplateGrayEngine();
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
    // Must come before the assignment, which destroys the old layers that still have to release
    // what they hold.
    TearDownLibrary();
    CurrentLayers() = std::move(layers);
}

} // namespace ocrelle
