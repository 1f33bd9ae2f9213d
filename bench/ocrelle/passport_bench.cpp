// Passports from file to text block, per slice of the generator's envelope
// (200 pages each unless --pages=N; --pages=1 is the smoke run): time per
// page (and CPU per page, with the deskew's share) and the fraction of machine-readable-zone fields read exactly (code,
// state, name, number, birth, sex, expiry). Beside it, Tesseract (when
// bench/ocrelle/setup_tesseract.sh installed it) on the same pages and line
// rectangles, one line at a time with the line's alphabet, its lines parsed
// the same way.
#include "clock.h"
#include "deskewcost.h"
#include "docgen.h"
#include "gbk.h"
#include "layers.h"
#include "layouts.h"
#include "ocrelle.h"
#include "passport/mrzparse.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Set-up needs a scanner; the pages come from files here.
class NoDeviceScanner : public ocrelle::Scanner {
public:
    bool open() override { return true; }
    void close() override {}
};

// The tuned envelope and each widening of it alone, then all at once.
struct Slice {
    const char* name;
    void (*widen)(docgen::Options&, uint32_t seed);
};
const Slice Slices[] = {
    {"tuned", [](docgen::Options&, uint32_t) {}},
    {"turned_to_1_degree", [](docgen::Options& o, uint32_t s) { o.rotation = double(int(s % 9) - 4) / 4; }},
    {"turned_to_3_degrees", [](docgen::Options& o, uint32_t s) { o.rotation = double(int(s % 13) - 6) / 2; }},
    {"zone_moved_5_percent", [](docgen::Options& o, uint32_t) { o.layoutShift = 0.05; }},
    {"brightness_-30..+20", [](docgen::Options& o, uint32_t s) { o.brightness = int(s % 11) * 5 - 30; }},
    {"ocr_b_sharp", [](docgen::Options& o, uint32_t) { o.ocrbSharp = true; }},
    {"all_at_once", [](docgen::Options& o, uint32_t s) {
         o.rotation = double(int(s % 13) - 6) / 2;
         o.layoutShift = 0.05;
         o.brightness = int(s % 11) * 5 - 30;
         o.ocrbSharp = s % 2;
     }},
};

int Pages = 200;

docgen::Document Page(const Slice& slice, uint32_t seed)
{
    docgen::Options o;
    o.type = docgen::DocType::Passport;
    o.seed = seed;
    o.offsetX = int(seed % 7) * 5 - 15;
    o.offsetY = int(seed % 5) * 7 - 14;
    o.noise = double(seed % 7);
    o.blur = (seed % 5) * 0.2;
    slice.widen(o, seed);
    return docgen::Generate(o);
}

std::string slot(const RecogTextBlock& b, const std::string& name)
{
    static const std::map<std::string, std::size_t> at = {
        {"Name", offsetof(RecogTextBlock, Name)},       {"Sex", offsetof(RecogTextBlock, Sex)},
        {"Birth", offsetof(RecogTextBlock, Birth)},     {"Address", offsetof(RecogTextBlock, Address)},
        {"Number", offsetof(RecogTextBlock, Number)},   {"IssueDate", offsetof(RecogTextBlock, IssueDate)},
        {"DocCode", offsetof(RecogTextBlock, DocCode)},
    };
    return reinterpret_cast<const char*>(&b) + at.at(name);
}

// Counts exact fields of one reading against the parse of the printed
// lines (the generator's own birth-year pivot differs from the library's by
// the ten years of margin, so its slots are not the reference here).
struct Tally {
    std::map<std::string, int> right;
    int fields = 0, correct = 0, pages = 0, read = 0;

    void add(const docgen::Document& d, bool ok, const RecogTextBlock& out)
    {
        ++pages;
        read += ok;
        RecogTextBlock printed{};
        ocrelle::ParseMrzLines(d.truth.holder.mrz1.c_str(), d.truth.holder.mrz2.c_str(), &printed);
        for (const auto& [name, text] : d.truth.expectedSlots) {
            const bool same = ok && slot(out, name) == slot(printed, name);
            right[name] += same;
            correct += same;
            ++fields;
        }
    }
    void report(benchmark::State& state) const
    {
        state.counters["pages"] = pages;
        state.counters["read"] = pages ? double(read) / pages : 0;
        state.counters["field_accuracy"] = fields ? double(correct) / fields : 0;
        for (const auto& [name, n] : right)
            state.counters[name] = pages ? double(n) / pages : 0;
    }
};

void PassportPages(benchmark::State& state, const Slice& slice)
{
    // The generator's holders were made in 2025.
    ocrelle::SetCurrentYear(2025);
    ocrelle::Layers layers = ocrelle::ProductionLayers();
    layers.scanner = std::make_unique<NoDeviceScanner>();
    ocrelle::InstallLayers(std::move(layers));
    if (LoadIdcardLibrary() != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ocrelle-passport-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Tally tally;
    uint32_t seed = 0;
    double cpu = 0;
    deskewcost::Share deskew;
    for (auto _ : state) {
        state.PauseTiming();
        const docgen::Document d = Page(slice, seed);
        const std::string path = (dir / ("page" + std::to_string(seed % 8) + ".bmp")).string();
        ocrelle::WriteImageFile(d.page, path.c_str());
        ++seed;
        RecogTextBlock out{};
        state.ResumeTiming();
        const double start = deskewcost::ThreadSeconds();
        const int r = RecogPassPortOnlyALL(path.c_str(), &out, 0, OCRELLE_FIELD_ALL, nullptr);
        state.PauseTiming();
        cpu += deskewcost::ThreadSeconds() - start;
        tally.add(d, r == 0, out);
        const deskewcost::Share share = deskewcost::OfFile(path.c_str());
        deskew.estimate += share.estimate;
        deskew.turn += share.turn;
        state.ResumeTiming();
    }
    // CPU per page in ms, and of it the deskew's estimate and turn.
    const double pages = double(std::max(tally.pages, 1));
    state.counters["cpu_ms"] = 1000 * cpu / pages;
    state.counters["estimate_ms"] = 1000 * deskew.estimate / pages;
    state.counters["turn_ms"] = 1000 * deskew.turn / pages;
    FreeIdcardLibrary();
    ocrelle::InstallLayers(ocrelle::ProductionLayers());
    std::filesystem::remove_all(dir);
    tally.report(state);
    benchsmoke::check(state, tally.read > 0, "a page read");
}

// One line rectangle (with a margin) of the gray page as a PGM file.
bool writeLine(const ocrelle::WorkImage& im, const ocrelle::LayoutRect& r, const std::string& path)
{
    const int m = 8;
    const int l = std::max(r.Left - m, 0), t = std::max(r.Top - m, 0);
    const int w = std::min(r.Right + m, im.width() - 1) - l + 1, h = std::min(r.Bottom + m, im.height() - 1) - t + 1;
    if (w <= 0 || h <= 0)
        return false;
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        f.write(reinterpret_cast<const char*>(im.GrayRows.rows[std::size_t(t + y)] + l), w);
    return bool(f);
}

std::string tesseractLine(const std::string& image, const char* alphabet)
{
    const std::string command = "tesseract '" + image + "' stdout --psm 7 -c tessedit_char_whitelist='" + alphabet
                                + "' 2>/dev/null";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            text += buf;
        ::pclose(p);
    }
    std::string line;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\f')
            line += c;
    return line;
}

void TesseractPeer(benchmark::State& state, const Slice& slice)
{
    if (std::system("command -v tesseract >/dev/null 2>&1") != 0) {
        benchsmoke::skip(state, "tesseract not installed (bench/ocrelle/setup_tesseract.sh): no peer comparison");
        return;
    }
    ocrelle::SetCurrentYear(2025);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ocrelle-passport-peer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string page = (dir / "page.bmp").string(), line1 = (dir / "l1.pgm").string(),
                      line2 = (dir / "l2.pgm").string();
    Tally tally;
    uint32_t seed = 0;
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    for (auto _ : state) {
        state.PauseTiming();
        const docgen::Document d = Page(slice, seed++);
        ocrelle::WriteImageFile(d.page, page.c_str());
        state.ResumeTiming();
        RecogTextBlock out{};
        ocrelle::InitWorkImage(image, layout);
        bool ok = ocrelle::LoadWorkImage(image, layout, page.c_str()) && ocrelle::LayoutPassport(image, layout) == 0
                  && writeLine(image, layout.NameRect, line1) && writeLine(image, layout.NumberRect, line2);
        if (ok)
            ocrelle::ParseMrzLines(tesseractLine(line1, ocrelle::MrzLine1Alphabet).c_str(),
                                   tesseractLine(line2, ocrelle::MrzLine2Alphabet).c_str(), &out);
        ocrelle::ResetWorkImage(image);
        state.PauseTiming();
        tally.add(d, ok, out);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    tally.report(state);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--pages=", 8) == 0)
            Pages = std::max(1, std::atoi(argv[i] + 8));
        else
            rest.push_back(argv[i]);
    for (const Slice& slice : Slices) {
        benchmark::RegisterBenchmark((std::string("PassportPages/") + slice.name).c_str(),
                                     [&slice](benchmark::State& s) { PassportPages(s, slice); })
            ->Iterations(benchsmoke::pick(Pages, 1))
            ->Unit(benchmark::kMillisecond);
        // The peer starts a process a line: the smoke run compares it on the first slice only.
        if (benchsmoke::on() && &slice != &Slices[0])
            continue;
        benchmark::RegisterBenchmark((std::string("TesseractPeer/") + slice.name).c_str(),
                                     [&slice](benchmark::State& s) { TesseractPeer(s, slice); })
            ->Iterations(benchsmoke::pick(Pages, 1))
            ->Unit(benchmark::kMillisecond);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}
