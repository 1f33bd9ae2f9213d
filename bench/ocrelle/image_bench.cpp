// Loading a scanned page and cropping it to the card: the first steps of
// every recognition. Pages are built here: a textured card on a dark margin.
#include "cardcrop.h"
#include "imagefile.h"
#include "layout.h"
#include "workimage.h"

#include "smoke.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The card's edges are inclusive: {0, 0, 983, 629} covers a 984 by 630 page whole. The margin must
// stay within 3 to 246, because the bytes written reach from margin - 3 to margin + 9 and would
// wrap outside that.
ocrelle::Bitmap Page(int w, int h, ocrelle::LayoutRect card, uint8_t margin = 40)
{
    ocrelle::Bitmap b;
    b.allocate(w, h, 24);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // One step per pixel from a fixed start gives the same texture in every run. The top
            // bits are used below because the low bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            const bool in = x >= card.Left && x <= card.Right && y >= card.Top && y <= card.Bottom;
            // The shifts leave 0 to 15 on the card and 0 to 7 on the margin, so the card lies in
            // 200 to 215 and a margin of 40 in 40 to 47.
            const int v = in ? 200 + int(seed >> 28) : margin + int(seed >> 29);
            uint8_t* p = b.row(y) + 3 * x;
            p[0] = uint8_t(v);
            p[1] = uint8_t(v + 2);
            p[2] = uint8_t(v - 3);
        }
    return b;
}

std::string PageFile(const char* ext)
{
    static std::string dir = [] {
        char t[] = "/tmp/ocrelle_bench_XXXXXX";
        return std::string(::mkdtemp(t));
    }();
    const std::string path = dir + "/page." + ext;
    // The benchmark library may call LoadPage several times while it settles the iteration count;
    // the page is written by the first call and reused by the others.
    if (::access(path.c_str(), F_OK) != 0)
        ocrelle::WriteImageFile(Page(1482, 1035, {40, 30, 1441, 1004}), path.c_str());
    return path;
}

void LoadPage(benchmark::State& state, const char* ext)
{
    const std::string path = PageFile(ext);
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    for (auto _ : state) {
        ocrelle::InitWorkImage(image, layout);
        if (!ocrelle::LoadWorkImage(image, layout, path.c_str()))
            state.SkipWithError("page did not load");
        ocrelle::ResetWorkImage(image);
    }
}
BENCHMARK_CAPTURE(LoadPage, bmp, "bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPage, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPage, tiff, "tif")->Unit(benchmark::kMillisecond);

using Crop = bool (*)(ocrelle::WorkImage&, ocrelle::LayoutRect&);

void CropCard(benchmark::State& state, Crop crop, int w, int h, ocrelle::LayoutRect card, int margin)
{
    const ocrelle::Bitmap page = Page(w, h, card, uint8_t(margin));
    ocrelle::WorkImage image;
    for (auto _ : state) {
        // The crop takes the image by non-const reference, so each pass gets a freshly loaded
        // page, with the loading kept out of the time.
        state.PauseTiming();
        ocrelle::CardLayout layout;
        ocrelle::LoadWorkImage(image, layout, page);
        state.ResumeTiming();
        ocrelle::LayoutRect r;
        if (!crop(image, r))
            state.SkipWithError("no card found");
    }
}
BENCHMARK_CAPTURE(CropCard, first_generation, ocrelle::CropOldIdCard, 1095, 768, ocrelle::LayoutRect{40, 22, 1059, 745}, 40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CropCard, second_generation, ocrelle::CropNewIdCard, 984, 630, ocrelle::LayoutRect{0, 0, 983, 629}, 40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CropCard, permit, ocrelle::CropDrivePermit, 1095, 768, ocrelle::LayoutRect{30, 26, 1068, 734}, 40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CropCard, passport, ocrelle::CropPassportPage, 1482, 1035, ocrelle::LayoutRect{40, 30, 1441, 1004}, 40)
    ->Unit(benchmark::kMillisecond);
// Here the card is about 1021 by 661 pixels, roughly a quarter of the page, under a lighter margin
// of 60.
BENCHMARK_CAPTURE(CropCard, whole_scanner_area, ocrelle::CropToCard, 1230, 2040, ocrelle::LayoutRect{30, 40, 1050, 700}, 60)
    ->Unit(benchmark::kMillisecond);

} // namespace

QUILLOR_BENCH_MAIN();
