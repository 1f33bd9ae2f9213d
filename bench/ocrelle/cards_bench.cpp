// Identity cards and driving permits from file to text block over 200
// generated pages per type across the generator's grid (name length,
// address lines, offsets, noise, blur, Sans and Serif): time per page and
// the fraction of fields read exactly, per field and overall. Passports have
// their own bench (passport_bench) with the Tesseract peer.
#include "clock.h"
#include "docgen.h"
#include "filepages.h"
#include "gbk.h"
#include "layers.h"
#include "ocrelle.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::string slot(const RecogTextBlock& b, const std::string& name)
{
    static const std::map<std::string, std::size_t> at = {
        {"Name", offsetof(RecogTextBlock, Name)},       {"Sex", offsetof(RecogTextBlock, Sex)},
        {"Nation", offsetof(RecogTextBlock, Nation)},   {"Birth", offsetof(RecogTextBlock, Birth)},
        {"Address", offsetof(RecogTextBlock, Address)}, {"IssueDate", offsetof(RecogTextBlock, IssueDate)},
        {"Validity", offsetof(RecogTextBlock, Validity)}, {"Number", offsetof(RecogTextBlock, Number)},
    };
    return reinterpret_cast<const char*>(&b) + at.at(name);
}

struct Tally {
    std::map<std::string, int> right;
    int fields = 0, correct = 0, pages = 0, read = 0, whole = 0;
    void add(const docgen::Truth& t, bool ok, const RecogTextBlock& out)
    {
        ++pages;
        read += ok;
        bool all = ok;
        for (const auto& [name, text] : t.expectedSlots) {
            const bool same = ok && slot(out, name) == gbk::fromUtf16(text);
            right[name] += same;
            correct += same;
            all = all && same;
            ++fields;
        }
        whole += all;
    }
    void report(benchmark::State& state) const
    {
        state.counters["pages"] = pages;
        state.counters["read"] = pages ? double(read) / pages : 0;
        state.counters["whole_page"] = pages ? double(whole) / pages : 0;
        state.counters["field_accuracy"] = fields ? double(correct) / fields : 0;
        for (const auto& [name, n] : right)
            state.counters[name] = pages ? double(n) / pages : 0;
    }
};

int Read(docgen::DocType type, const char* path, RecogTextBlock& out)
{
    switch (type) {
    case docgen::DocType::FirstGeneration:
        return RecogIdcardOnlyALL(path, &out, 0, 0, OCRELLE_FIELD_ALL, nullptr);
    case docgen::DocType::SecondGeneration:
        return RecogNewIdcardOnlyALL(path, &out, 0, OCRELLE_FIELD_ALL, nullptr);
    default:
        return RecogDPOnlyALL(path, &out, 0, OCRELLE_FIELD_ALL, nullptr);
    }
}

void CardPages(benchmark::State& state, docgen::DocType type)
{
    if (!benchpages::SetUpForFiles()) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("ocrelle-cards-bench-" + std::string(docgen::TypeName(type)));
    std::filesystem::create_directories(dir);
    Tally tally;
    uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const docgen::Document d = docgen::Generate(docgen::GridOptions(type, seed));
        const std::string path = (dir / ("page" + std::to_string(seed % 8) + ".bmp")).string();
        ocrelle::WriteImageFile(d.page, path.c_str());
        ++seed;
        RecogTextBlock out{};
        state.ResumeTiming();
        const int r = Read(type, path.c_str(), out);
        state.PauseTiming();
        tally.add(d.truth, r == 0, out);
        state.ResumeTiming();
    }
    FreeIdcardLibrary();
    ocrelle::InstallLayers(ocrelle::ProductionLayers());
    ocrelle::SetCurrentYear(0);
    std::filesystem::remove_all(dir);
    tally.report(state);
}

BENCHMARK_CAPTURE(CardPages, FirstGeneration, docgen::DocType::FirstGeneration)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardPages, SecondGeneration, docgen::DocType::SecondGeneration)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardPages, DrivePermit, docgen::DocType::DrivePermit)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
