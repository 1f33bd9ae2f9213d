/*
 * Doubles for the four layers write the names of their calls into one LayerLog, so a test can
 * check the order across layers. A call named by failAt is logged and then fails. Successful
 * opening calls raise held and their counterparts lower it, so a balanced run leaves it where it
 * began. DoubleLayers builds the set and stores the folder in a static that its ownFolder function
 * reads. The other functions turn UTF-16 text and plain numbers into the GBK strings, lines and
 * cells that tests feed in.
 */
#include "ocrtest.h"

#include "gbk.h"

namespace ocrtest {
namespace {

struct Step {
    LayerLog& log;
    bool run(const std::string& name, int heldChange)
    {
        log.calls.push_back(name);
        // The name is already logged, so a failed call still shows in calls, but held stays put
        // because nothing was gained.
        if (log.failAt == name)
            return false;
        log.held += heldChange;
        return true;
    }
    void give(const std::string& name)
    {
        log.calls.push_back(name);
        --log.held;
    }
};

class ScannerDouble : public ocrelle::Scanner, Step {
public:
    explicit ScannerDouble(LayerLog& l) : Step{l} {}
    bool open() override { return run("scanner.open", 1); }
    void close() override { give("scanner.close"); }
};

class EngineDouble : public ocrelle::GrayEngine, Step {
public:
    explicit EngineDouble(LayerLog& l) : Step{l} {}
    // Zero is success here; 7 differs from the recogniser's 9, so the code tells which start
    // failed.
    int start() override { return run("engine.start", 1) ? 0 : 7; }
    void stop() override { give("engine.stop"); }
};

class ConverterDouble : public ocrelle::FormatConverter, Step {
public:
    explicit ConverterDouble(LayerLog& l) : Step{l} {}
    bool acquire() override { return run("converter.acquire", 1); }
    void release() override { give("converter.release"); }
    // The conversion really runs and is not logged, so failAt cannot make it fail.
    bool convert(const char* s, const char* t) override { return ocrelle::ConvertImageFile(s, t); }
};

class RecogniserDouble : public ocrelle::LineRecogniser, Step {
public:
    explicit RecogniserDouble(LayerLog& l) : Step{l} {}
    bool acquire() override { return run("recogniser.acquire", 1); }
    int start() override { return run("recogniser.start", 1) ? 0 : 9; }
    // Binding gains nothing that must be given back, hence 0.
    bool bindCharset() override { return run("recogniser.bindCharset", 0); }
    void end() override { give("recogniser.end"); }
    void release() override { give("recogniser.release"); }
};

std::string& folderOfDoubles()
{
    static std::string f;
    return f;
}

std::optional<std::string> doubleFolder()
{
    if (folderOfDoubles().empty())
        return std::nullopt;
    return folderOfDoubles();
}

} // namespace

ocrelle::Layers DoubleLayers(LayerLog& log, const std::string& folder)
{
    ocrelle::Layers l;
    l.scanner = std::make_unique<ScannerDouble>(log);
    l.grayEngine = std::make_unique<EngineDouble>(log);
    l.converter = std::make_unique<ConverterDouble>(log);
    l.lineRecogniser = std::make_unique<RecogniserDouble>(log);
    // The static is shared: a later call changes the folder that Layers built earlier report too.
    folderOfDoubles() = folder;
    l.ownFolder = doubleFolder;
    return l;
}

std::string G(const char16_t* utf16) { return gbk::fromUtf16(utf16); }

ocrelle::RecogCharResult Char(const std::string& c, int distance)
{
    ocrelle::RecogCharResult r{};
    r.Codes[0] = ocrelle::CodeOf(c);
    r.Distances[0] = distance;
    return r;
}

void SetLine(ocrelle::RecogCharLine& line, const std::u16string& text, int distance)
{
    line.clear();
    const std::string g = gbk::fromUtf16(text);
    for (std::size_t p = 0; p < g.size();) {
        // GBK mixes one-byte and two-byte characters, so the step follows the character's own
        // length.
        const std::size_t n = gbk::charBytesAt(g, p);
        line.append(Char(g.substr(p, n), distance));
        p += n;
    }
}

void SetCells(ocrelle::CharCellLine& cells, int count, int x0, int top, int bottom, int w, int gap)
{
    cells.clear();
    for (int i = 0; i < count; ++i) {
        ocrelle::CharCellImage c{};
        // With x0 100, w 20 and gap 6, cell 2 runs from 152 to 172.
        c.Left = x0 + i * (w + gap);
        c.Right = c.Left + w;
        c.Top = top;
        c.Bottom = bottom;
        c.Width = w;
        c.Height = bottom - top;
        cells.append(c);
    }
}

} // namespace ocrtest
