// Layout and segmentation on generated documents, and the layouts' hit rate
// (every field rectangle covers its ground-truth line) over 200 pages each.
#include "components.h"
#include "docgen.h"
#include "overlay.h"
#include "layouts.h"
#include "segment.h"

#include "smoke.h"
#include <benchmark/benchmark.h>

#include <algorithm>


namespace {

docgen::Document Doc(docgen::DocType type, uint32_t seed)
{
    docgen::Options o;
    o.type = type;
    o.seed = seed;
    o.offsetX = int(seed % 7) * 5 - 15;
    o.offsetY = int(seed % 5) * 7 - 14;
    o.noise = docgen::EnvelopeNoise(type, double(seed % 7));
    o.nameLength = 2 + int(seed % 3);
    o.addressLines = 1 + int(seed / 3 % 3);
    o.blur = (seed % 5) * 0.2;
    o.serif = seed % 2;
    return docgen::Generate(o);
}

using Layout = int (*)(ocrelle::WorkImage&, ocrelle::CardLayout&);
// Whether every field rectangle of the layout covers its ground-truth line.
using Check = bool (*)(const ocrelle::CardLayout&, const docgen::Truth&);

// Times the layout over 200 generated pages and counts its hits on the first pass.
void LayoutOverPages(benchmark::State& state, Layout layoutOf, Check check, docgen::DocType type)
{
    std::vector<docgen::Document> docs;
    for (uint32_t seed = 0; seed < uint32_t(benchsmoke::pick(200, 3)); ++seed)
        docs.push_back(Doc(type, seed));
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    int hits = 0, runs = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const docgen::Document& d = docs[i++ % docs.size()];
        state.PauseTiming();
        ocrelle::LoadWorkImage(image, layout, d.page);
        state.ResumeTiming();
        const int r = layoutOf(image, layout);
        state.PauseTiming();
        if (runs < int(docs.size())) {
            hits += r == 0 && check(layout, d.truth);
            ++runs;
        }
        state.ResumeTiming();
    }
    state.counters["hit_rate"] = runs ? double(hits) / runs : 0;
    state.counters["pages"] = runs;
}

bool Covered(const ocrelle::CardLayout& layout, const docgen::Truth& t) { return docgen::LayoutCovers(layout, t); }

BENCHMARK_CAPTURE(LayoutOverPages, zone_image, ocrelle::LayoutMrzRegion, Covered, docgen::DocType::PassportZone)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(400));
BENCHMARK_CAPTURE(LayoutOverPages, passport_page, ocrelle::LayoutPassport, Covered, docgen::DocType::Passport)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(400));
BENCHMARK_CAPTURE(LayoutOverPages, second_generation, ocrelle::LayoutNewIdCard, Covered,
                  docgen::DocType::SecondGeneration)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(400));
BENCHMARK_CAPTURE(LayoutOverPages, permit, ocrelle::LayoutDrivePermit, Covered, docgen::DocType::DrivePermit)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(400));
BENCHMARK_CAPTURE(LayoutOverPages, first_generation, ocrelle::LayoutOldIdCard, Covered, docgen::DocType::FirstGeneration)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(400));

using Entry = int (*)(ocrelle::RowsView, ocrelle::SegRect, ocrelle::CharBoxes&);

// The segmentation entry of one generated line of each kind.
void SegmentLine(benchmark::State& state, docgen::DocType type, const char* role, Entry entry)
{
    const docgen::Document d = Doc(type, 3);
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(image, layout, d.page);
    docgen::Box box{};
    for (const auto& l : d.truth.lines)
        if (l.role == role) {
            box = l.box;
            break;
        }
    const ocrelle::SegRect r{box.left - 8, box.top - 8, box.right + 9, box.bottom + 9};
    std::size_t boxes = 0;
    for (auto _ : state) {
        ocrelle::CharBoxes out;
        entry(ocrelle::grayView(image), r, out);
        boxes = out.size();
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = double(boxes);
}
int SexNation(ocrelle::RowsView gray, ocrelle::SegRect r, ocrelle::CharBoxes& out)
{
    return ocrelle::SegmentShortLine(gray, r, out, 5);
}

using docgen::DocType;
BENCHMARK_CAPTURE(SegmentLine, number, DocType::SecondGeneration, "number", ocrelle::SegmentNumberLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, name, DocType::SecondGeneration, "name", ocrelle::SegmentNameLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, birth, DocType::SecondGeneration, "birth", ocrelle::SegmentBirthLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, sex_nation, DocType::SecondGeneration, "nation", SexNation)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, address, DocType::SecondGeneration, "address", ocrelle::SegmentTextLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, old_number, DocType::FirstGeneration, "number", ocrelle::SegmentNumberLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, old_address, DocType::FirstGeneration, "address", ocrelle::SegmentTextLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, issue, DocType::FirstGeneration, "issue_validity", ocrelle::SegmentIssueLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, permit_number, DocType::DrivePermit, "number", ocrelle::SegmentPermitNumberLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, permit_address, DocType::DrivePermit, "address", ocrelle::SegmentPermitAddressLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

} // namespace

QUILLOR_BENCH_MAIN();
