// Passports from file to text block over 200 generated pages across the
// envelope: time per page and the fraction of machine-readable-zone fields
// read exactly (code, state, name, number, birth, sex, expiry).
#include "clock.h"
#include "docgen.h"
#include "gbk.h"
#include "layers.h"
#include "ocrelle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

// Set-up needs a scanner; the pages come from files here.
class NoDeviceScanner : public ocrelle::Scanner {
public:
    bool open() override { return true; }
    void close() override {}
};

docgen::Document Page(uint32_t seed)
{
    docgen::Options o;
    o.type = docgen::DocType::Passport;
    o.seed = seed;
    o.offsetX = int(seed % 7) * 5 - 15;
    o.offsetY = int(seed % 5) * 7 - 14;
    o.noise = double(seed % 7);
    o.blur = (seed % 5) * 0.2;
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

void PassportPages(benchmark::State& state)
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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ocrelle-passport-bench";
    std::filesystem::create_directories(dir);
    std::map<std::string, int> right;
    int fields = 0, correct = 0, pages = 0, recognised = 0;
    uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const docgen::Document d = Page(seed);
        const std::string path = (dir / ("page" + std::to_string(seed % 8) + ".bmp")).string();
        ocrelle::WriteImageFile(d.page, path.c_str());
        ++seed;
        RecogTextBlock out{};
        state.ResumeTiming();
        const int r = RecogPassPortOnlyALL(path.c_str(), &out, 0, OCRELLE_FIELD_ALL, nullptr);
        state.PauseTiming();
        ++pages;
        recognised += r == 0;
        for (const auto& [name, text] : d.truth.expectedSlots) {
            const bool ok = r == 0 && slot(out, name) == gbk::fromUtf16(text);
            right[name] += ok;
            correct += ok;
            ++fields;
        }
        state.ResumeTiming();
    }
    FreeIdcardLibrary();
    ocrelle::InstallLayers(ocrelle::ProductionLayers());
    std::filesystem::remove_all(dir);
    state.counters["pages"] = pages;
    state.counters["result_0"] = pages ? double(recognised) / pages : 0;
    state.counters["field_accuracy"] = fields ? double(correct) / fields : 0;
    for (const auto& [name, n] : right)
        state.counters[name] = pages ? double(n) / pages : 0;
}
BENCHMARK(PassportPages)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
