// Layout and segmentation on generated documents, and the layouts' hit rate
// (every field rectangle covers its ground-truth line) over 200 pages each.
#include "components.h"
#include "deskewcost.h"
#include "docgen.h"
#include "overlay.h"
#include "layouts.h"
#include "segment.h"

#include "smoke.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sys/resource.h>


namespace {

// Every property follows from the seed by remainders, so a seed names one fixed page and
// consecutive seeds spread over the envelope. Seed 3, for instance, gives offsets 0 and 7, noise
// level 3, a name of 2, 2 address lines, blur 0.6 and a serif face.
docgen::Document Doc(docgen::DocType type, uint32_t seed, double degrees = 0)
{
    docgen::Options o;
    o.type = type;
    o.seed = seed;
    o.offsetX = int(seed % 7) * 5 - 15;
    o.offsetY = int(seed % 5) * 7 - 14;
    o.noise = docgen::EnvelopeNoise(type, double(seed % 7));
    o.nameLength = 2 + int(seed % 3);
    // Dividing by 3 first makes this change every third seed, while the name length changes with
    // each one, so nine consecutive seeds pair each name length with each number of address lines.
    o.addressLines = 1 + int(seed / 3 % 3);
    o.blur = (seed % 5) * 0.2;
    o.serif = seed % 2;
    o.rotation = degrees;
    return docgen::Generate(o);
}

using Layout = int (*)(ocrelle::WorkImage&, ocrelle::CardLayout&);
// Whether every field rectangle of the layout covers its ground-truth line.
using Check = bool (*)(const ocrelle::CardLayout&, const docgen::Truth&);

// Times the layout over 200 generated pages and counts its hits on the first pass.
void LayoutOverPages(benchmark::State& state, Layout layoutOf, Check check, docgen::DocType type)
{
    std::vector<docgen::Document> docs;
    // All pages are generated before the loop, so their cost stays out of the timing; the smoke
    // run makes 3 instead of 200.
    for (uint32_t seed = 0; seed < uint32_t(benchsmoke::pick(200, 3)); ++seed)
        docs.push_back(Doc(type, seed));
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    int hits = 0, runs = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const docgen::Document& d = docs[i++ % docs.size()];
        state.PauseTiming();
        // The layout may change the image, which it takes by non-const reference, so the page is
        // loaded anew before each run, even on the second pass over the same documents.
        ocrelle::LoadWorkImage(image, layout, d.page);
        state.ResumeTiming();
        const int r = layoutOf(image, layout);
        state.PauseTiming();
        // The index and this counter advance together, so the first docs.size() iterations visit
        // each page once and later ones add only time. Counting repeats would weight some pages
        // twice when the iterations are no multiple of the pages.
        if (runs < int(docs.size())) {
            // The rectangles are looked at only when the layout returned 0; a layout that fails
            // counts as a miss.
            hits += r == 0 && check(layout, d.truth);
            ++runs;
        }
        state.ResumeTiming();
    }
    // The divisor is the pages really tried, so a run with fewer iterations than pages still gives
    // a true fraction, and one without iterations gives 0.
    state.counters["hit_rate"] = runs ? double(hits) / runs : 0;
    state.counters["pages"] = runs;
}

bool Covered(const ocrelle::CardLayout& layout, const docgen::Truth& t) { return docgen::LayoutCovers(layout, t); }

// At 400 iterations over 200 pages each page is laid out twice, and the hit rate comes from the
// first time.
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

// The deskew's two steps on pages of each type, straight and turned: the
// angle's estimate, paid by every page, and the turn, paid by pages turned
// 0.5 degree or more (per page, CPU).
void SkewEstimate(benchmark::State& state, docgen::DocType type, double degrees)
{
    // The images are loaded once and estimated again and again without a reload, so this
    // measurement relies on EstimateSkew leaving them as they were.
    std::vector<ocrelle::WorkImage> images(std::size_t(benchsmoke::pick(8, 1)));
    uint32_t seed = 0;
    for (ocrelle::WorkImage& image : images) {
        docgen::Document d = Doc(type, seed++, degrees);
        ocrelle::CardLayout layout;
        ocrelle::LoadWorkImage(image, layout, std::move(d.page));
    }
    double error = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const double found = ocrelle::EstimateSkew(images[i++ % images.size()]);
        benchmark::DoNotOptimize(found);
        // The index has already moved on, so it runs from 1 to 8 during the first pass over 8
        // images. The error is the largest absolute distance from the angle drawn: an estimate of
        // -2.9 on a page turned by -3 counts as 0.1.
        if (i <= images.size())
            error = std::max(error, std::abs(found - degrees));
    }
    state.counters["worst_error_degrees"] = error;
}

void SkewTurn(benchmark::State& state, docgen::DocType type, double degrees)
{
    docgen::Document d = Doc(type, 1, degrees);
    ocrelle::WorkImage loaded, image;
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(loaded, layout, std::move(d.page));
    for (auto _ : state) {
        // The turn works in place, so each iteration starts again from the unturned copy; without
        // this the angles would add up.
        image = loaded; // not counted
        const double start = deskewcost::ThreadSeconds();
        // The turn gets the angle the page was generated with, not an estimate, so its time does
        // not depend on how well EstimateSkew does.
        ocrelle::TurnWorkImage(image, degrees);
        state.SetIterationTime(deskewcost::ThreadSeconds() - start);
    }
}

// The estimate is timed by the CPU time of the whole process, the turn by the time SkewTurn sets
// itself. The 3 degree case turns by -3, so both directions are covered. The last statement has no
// semicolon, as the line using the macro supplies it.
#define SKEW_BENCHMARKS(name, type)                                                                                    \
    BENCHMARK_CAPTURE(SkewEstimate, name##_straight, type, 0.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(benchsmoke::minTime(0.3)); \
    BENCHMARK_CAPTURE(SkewEstimate, name##_1_degree, type, 1.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(benchsmoke::minTime(0.3)); \
    BENCHMARK_CAPTURE(SkewEstimate, name##_3_degrees, type, -3.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(benchsmoke::minTime(0.3)); \
    BENCHMARK_CAPTURE(SkewTurn, name##_1_degree, type, 1.0)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(benchsmoke::minTime(0.3))
SKEW_BENCHMARKS(passport, docgen::DocType::Passport);
SKEW_BENCHMARKS(second_generation, docgen::DocType::SecondGeneration);
SKEW_BENCHMARKS(permit, docgen::DocType::DrivePermit);
SKEW_BENCHMARKS(first_generation, docgen::DocType::FirstGeneration);
SKEW_BENCHMARKS(whole_scanner_area, docgen::DocType::WholeArea);

// A blank card filling a huge page (a flat light card on a dark margin):
// every row of it is a line candidate. The time per layout, and the peak
// resident memory of the process against the page's 24-bit size.
void BlankPage(benchmark::State& state, Layout layoutOf)
{
    // The side comes from the benchmark's argument. A side of 4000 gives a margin of 133, so the
    // card spans pixels 133 to 3866 both ways, and a page of 48 MB.
    const int side = int(state.range(0));
    ocrelle::Bitmap page;
    page.allocate(side, side, 24);
    const int margin = side / 30;
    for (int y = 0; y < side; ++y) {
        uint8_t* row = page.row(y);
        for (int x = 0; x < side; ++x) {
            const bool card = x >= margin && x < side - margin && y >= margin && y < side - margin;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = card ? 210 : 40;
        }
    }
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ocrelle::WorkImage image;
        ocrelle::CardLayout layout;
        ocrelle::LoadWorkImage(image, layout, page);
        state.ResumeTiming();
        result = layoutOf(image, layout);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["result"] = result;
    state.counters["page_mb"] = 3.0 * side * side / 1e6;
    // Linux gives ru_maxrss in kilobytes. It is the highest value since the process started and
    // never falls, so a benchmark run after a larger one can show the earlier peak; run one alone
    // to read its own.
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
    // Success is the wrong answer here: a layout that returns 0 has found fields on an empty card.
    benchsmoke::check(state, result != 0, "a blank page is no card");
}
// A single iteration per size is enough for pages this large. The smaller side comes first, so
// that its memory peak is read before the larger page raises it.
#define BLANK_PAGE(name, layout)                                                                                       \
    BENCHMARK_CAPTURE(BlankPage, name, layout)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()  \
        ->Arg(benchsmoke::pick(4000, 1000))->Arg(benchsmoke::pick(6000, 1500))
BLANK_PAGE(zone_image, ocrelle::LayoutMrzRegion);
BLANK_PAGE(passport_page, ocrelle::LayoutPassport);
BLANK_PAGE(second_generation, ocrelle::LayoutNewIdCard);
BLANK_PAGE(permit, ocrelle::LayoutDrivePermit);
BLANK_PAGE(first_generation, ocrelle::LayoutOldIdCard);

using Entry = int (*)(ocrelle::RowsView, ocrelle::SegRect, ocrelle::CharBoxes&);

// The segmentation entry of one generated line of each kind.
void SegmentLine(benchmark::State& state, docgen::DocType type, const char* role, Entry entry)
{
    // The fixed seed keeps the line the same from run to run, so times and box counts can be
    // compared.
    const docgen::Document d = Doc(type, 3);
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(image, layout, d.page);
    docgen::Box box{};
    // The first line with the role is taken, so an address of two lines is measured by its first.
    // The role must exist in this type's document, or the box stays all zero and the rectangle
    // covers only the page's corner.
    for (const auto& l : d.truth.lines)
        if (l.role == role) {
            box = l.box;
            break;
        }
    const ocrelle::SegRect r{box.left - 8, box.top - 8, box.right + 9, box.bottom + 9};
    std::size_t boxes = 0;
    for (auto _ : state) {
        // A new list for each pass keeps the boxes of earlier passes out of the count.
        ocrelle::CharBoxes out;
        entry(ocrelle::grayView(image), r, out);
        boxes = out.size();
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = double(boxes);
}
// Fits the four-argument SegmentShortLine to the Entry signature by fixing its last argument.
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
// These two use the same entries as the second-generation number and address above, so a
// difference in time comes from the lines and not from the code called.
BENCHMARK_CAPTURE(SegmentLine, old_number, DocType::FirstGeneration, "number", ocrelle::SegmentNumberLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, old_address, DocType::FirstGeneration, "address", ocrelle::SegmentTextLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, issue, DocType::FirstGeneration, "issue_validity", ocrelle::SegmentIssueLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, permit_number, DocType::DrivePermit, "number", ocrelle::SegmentPermitNumberLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(SegmentLine, permit_address, DocType::DrivePermit, "address", ocrelle::SegmentPermitAddressLine)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

} // namespace

QUILLOR_BENCH_MAIN();
