// A page lying askew: its angle found on every document type, a straight
// page left as loaded, and a turned page read as its straight twin, from
// file to text block through the library's own engine.
#include "clock.h"
#include "deskew.h"
#include "docgen.h"
#include "drivers.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "gbk.h"
#include "imagefile.h"
#include "layers.h"
#include "layout.h"
#include "layouts.h"
#include "ocrelle.h"
#include "province.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using docgen::DocType;

// Everything except the angle follows from type and seed, so two calls that differ only in degrees
// give the same page, straight and turned. TurnedPages rests on this.
docgen::Document Page(DocType type, uint32_t seed, double degrees)
{
    docgen::Options o;
    o.type = type;
    o.seed = seed;
    o.noise = docgen::EnvelopeNoise(type, double(seed % 4));
    // The offsets run over -6 to 6 in steps of 3 and -4 to 4 in steps of 4. Seed 3 gives 3 * 3 - 6
    // = 3 across and 0 * 4 - 4 = -4 down.
    o.offsetX = int(seed % 5) * 3 - 6;
    o.offsetY = int(seed % 3) * 4 - 4;
    o.serif = seed % 2 == 0;
    o.rotation = degrees;
    return docgen::Generate(o);
}

// Within what a straight page reads like: the short lines of the
// second-generation card fix the angle least well.
TEST(OcrelleDeskew, FindsTheTurnOfEveryDocumentType)
{
    const DocType types[] = {DocType::FirstGeneration, DocType::SecondGeneration, DocType::DrivePermit,
                             DocType::Passport, DocType::PassportZone};
    // Both signs are here, and no zero, since a straight page has its own test below.
    const double angles[] = {-3, -1.3, -0.5, 0.8, 2.2, 3};
    for (DocType t : types)
        for (std::size_t a = 0; a < std::size(angles); ++a) {
            // Seeds 1 to 6 go with the six angles, so each angle also meets other noise, another
            // offset and, in turn, the other font style.
            const docgen::Document d = Page(t, uint32_t(a + 1), angles[a]);
            ocrelle::WorkImage image;
            ocrelle::CardLayout layout;
            ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, d.page), 1);
            // The tolerance is small enough to hold the sign too: for -0.5 the estimate must lie
            // between -0.8 and -0.2, so an answer of 0 fails.
            EXPECT_NEAR(ocrelle::EstimateSkew(image), angles[a], 0.3) << docgen::TypeName(t);
        }
}

TEST(OcrelleDeskew, LeavesAStraightPageAsLoaded)
{
    // Seed 1 gives the page without serifs and seed 2 the one with them.
    for (DocType t : {DocType::FirstGeneration, DocType::SecondGeneration, DocType::DrivePermit, DocType::Passport})
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            const docgen::Document d = Page(t, seed, 0);
            ocrelle::WorkImage image;
            ocrelle::CardLayout layout;
            ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, d.page), 1);
            // Copies taken before the call, because the image is worked on in place.
            const std::vector<uint8_t> gray = image.GrayRows.block, colour = image.ColourRows.block;
            // Exactly 0.0 is asked, not a value near it. A tiny angle would still resample the
            // page and blur it, which the two block comparisons would show.
            EXPECT_EQ(ocrelle::DeskewWorkImage(image), 0.0) << docgen::TypeName(t);
            EXPECT_EQ(image.GrayRows.block, gray);
            EXPECT_EQ(image.ColourRows.block, colour);
        }
}

// The turn pixel by pixel as its comment states it: each straight pixel
// samples the turned page bilinearly where it lies (1/256 steps, positions
// stepped in 16.16), positions outside clamped to the nearest edge.
ocrelle::WorkImage TurnedByHand(const ocrelle::WorkImage& in, double degrees)
{
    // The copy brings size and row layout along. Reading from one image while writing to the other
    // keeps pixels already turned out of later samples.
    ocrelle::WorkImage out = in;
    const int W = in.width(), H = in.height();
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    // The turn is about the middle of the pixel grid, not of the area: 301 columns have their
    // centre at column 150, 2 columns at 0.5.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    // At 3 degrees the steps are 65446 and 3430 of 65536. The rounding has to be the library's
    // own, since the results are compared byte for byte.
    const int64_t one = 1 << 16, stepX = std::llround(c * one), stepY = std::llround(s * one);
    for (int y = 0; y < H; ++y) {
        // The start of each row is worked out afresh, so the rounding error of the steps adds up
        // along one row only and does not grow down the page.
        int64_t px = std::llround((cx - cx * c - (y - cy) * s) * one);
        int64_t py = std::llround((cy - cx * s + (y - cy) * c) * one);
        for (int x = 0; x < W; ++x, px += stepX, py += stepY) {
            // Only the copies fx and fy are clamped. px and py run on unclamped, so a row that
            // starts outside the page still enters it at the right pixel.
            const int64_t fx = std::clamp<int64_t>(px, 0, int64_t(W - 1) << 16);
            const int64_t fy = std::clamp<int64_t>(py, 0, int64_t(H - 1) << 16);
            // In the last column x0 + 1 would lie past the row. The clamp above leaves no fraction
            // there, so the repeated pixel gets weight 0 and changes nothing. Rows work alike.
            const int x0 = int(fx >> 16), y0 = int(fy >> 16), x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
            // The upper eight bits of the fraction are the weight: position 2.5 is 163840, which
            // gives pixel 2 and weight 128.
            const int wx = int(fx >> 8 & 255), wy = int(fy >> 8 & 255);
            auto mix = [&](const ocrelle::RowTable& t, int bytes, int ch) {
                const uint8_t* r0 = t.rows[std::size_t(y0)];
                const uint8_t* r1 = t.rows[std::size_t(y1)];
                // Samples 100 and 200 with wx 64 give 100 * 192 + 200 * 64 = 32000, which is 125 *
                // 256. The second blend brings in another factor of 256, which the shift by 16
                // removes; 32768 rounds to nearest. The largest sum still fits an int.
                const int top = r0[bytes * x0 + ch] * (256 - wx) + r0[bytes * x1 + ch] * wx;
                const int bottom = r1[bytes * x0 + ch] * (256 - wx) + r1[bytes * x1 + ch] * wx;
                return uint8_t((top * (256 - wy) + bottom * wy + 32768) >> 16);
            };
            // Gray is sampled from the gray rows themselves and not worked out again from the
            // turned colours, which could round differently.
            out.GrayRows.rows[std::size_t(y)][x] = mix(in.GrayRows, 1, 0);
            for (int ch = 0; ch < 3; ++ch)
                out.ColourRows.rows[std::size_t(y)][3 * x + ch] = mix(in.ColourRows, 3, ch);
        }
    }
    return out;
}

// Turned in place from runs of pixels: every pixel as the plain rule gives
// it, over both signs, small and large angles, pages wider and taller than
// the rows a turn reaches, and pages of a few rows.
TEST(OcrelleDeskew, TurnsEveryPixelAsThePlainRule)
{
    const struct {
        int w, h;
    } sizes[] = {{301, 217}, {64, 640}, {999, 41}, {37, 5}, {2, 2}};
    for (const auto& size : sizes)
        for (const double degrees : {0.5, -0.77, 1.0, 3.0, -4.0, 11.5}) {
            ocrelle::Bitmap page;
            // 24 bits make three bytes a pixel, matching the 3 * size.w bytes filled in each row.
            page.allocate(size.w, size.h, 24);
            uint32_t seed = uint32_t(size.w * 31 + size.h);
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < 3 * size.w; ++x) {
                    // Noise makes neighbouring pixels differ, so a sample taken one pixel off
                    // shows up. The unsigned product wraps by definition, and the top byte is used
                    // because the low bits of such a generator repeat after short periods.
                    seed = seed * 1103515245u + 12345u;
                    page.row(y)[x] = uint8_t(seed >> 24);
                }
            ocrelle::WorkImage image;
            ocrelle::CardLayout layout;
            ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, page), 1);
            // The expected page has to be made first, as the next call overwrites the image it is
            // made from.
            const ocrelle::WorkImage expected = TurnedByHand(image, degrees);
            ocrelle::TurnWorkImage(image, degrees);
            for (int y = 0; y < size.h; ++y) {
                // Only the pixels of each row are compared, not what may lie between rows. ASSERT
                // ends the test at the first wrong row instead of reporting each one.
                ASSERT_EQ(0, std::memcmp(image.GrayRows.rows[std::size_t(y)], expected.GrayRows.rows[std::size_t(y)],
                                         std::size_t(size.w)))
                    << size.w << "x" << size.h << " turned " << degrees << ", gray row " << y;
                ASSERT_EQ(0, std::memcmp(image.ColourRows.rows[std::size_t(y)], expected.ColourRows.rows[std::size_t(y)],
                                         3 * std::size_t(size.w)))
                    << size.w << "x" << size.h << " turned " << degrees << ", colour row " << y;
            }
        }
}

// A copied image is a page of its own: turning it leaves the original.
TEST(OcrelleDeskew, TurningACopyLeavesTheOriginal)
{
    // A page at 2 degrees, so that there is something to turn.
    const docgen::Document d = Page(DocType::Passport, 3, 2);
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, d.page), 1);
    const std::vector<uint8_t> gray = image.GrayRows.block;
    ocrelle::WorkImage copy = image;
    // Without a real turn the check on the original would pass and prove nothing.
    EXPECT_NE(ocrelle::DeskewWorkImage(copy), 0.0);
    EXPECT_EQ(image.GrayRows.block, gray);
    EXPECT_NE(copy.GrayRows.block, gray);
    // The row pointers must lead into the copy's own block. If they were copied as they stand,
    // they would still point at the original's pixels and the turn would write there.
    EXPECT_EQ(copy.GrayRows.rows[0], copy.GrayRows.block.data());
}

// Starts the engine and loads the provinces before each test. read() then takes a generated page
// through a file on disk, as a caller of the library would.
class TurnedPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed year keeps the results independent of the day the test runs. read() passes the
        // same year in its tools.
        ocrelle::SetCurrentYear(2026);
        ASSERT_EQ(ocrelle::StartGrayEngine(ocrelle::DefaultTemplatePath()), ocrelle::EngineStatus::Ready);
        const std::string& t = ocrelle::DefaultTemplatePath();
        // The province list is looked for in the template file's folder: the path is cut at its
        // last slash.
        provinces.LoadProvinceList(t.substr(0, t.rfind('/')) + "/ProvName.txt");
    }
    // Puts the year back, so that 2026 does not carry over into other tests of the same process.
    void TearDown() override { ocrelle::SetCurrentYear(0); }

    // Returns the reader's own result, where the test expects 0, and leaves the text in out.
    int read(const docgen::Document& d, ocrelle::DocKind kind, RecogTextBlock& out)
    {
        const std::string path = dir.file("page.bmp").toStdString();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        EXPECT_TRUE(ocrelle::WriteImageFile(d.page, path.c_str()));
        ocrelle::DriverTools production = ocrelle::ProductionDriverTools();
        // Engine and cutting are the production ones; year and provinces come from the fixture.
        ocrelle::DriverTools tools{production.engine, production.cut, 2026, provinces};
        // Cleared first, so that no field of an earlier reading can pass for one of this page.
        out = {};
        return ocrelle::RecogCardToBlock(tools, kind, path.c_str(), &out, 0, 63, nullptr);
    }

    testsupport::TempDir dir;
    ocrelle::ProvinceList provinces;
};

TEST_F(TurnedPages, ReadAsTheirStraightTwins)
{
    const struct {
        DocType type;
        ocrelle::DocKind kind;
    } kinds[] = {{DocType::FirstGeneration, ocrelle::DocKind::OldId},
                 {DocType::SecondGeneration, ocrelle::DocKind::NewId},
                 {DocType::DrivePermit, ocrelle::DocKind::Permit}};
    for (const auto& k : kinds)
        for (const double degrees : {-1.0, 1.0, 2.5}) {
            // Doubling makes 2.5 a whole number and adding 10 keeps the seed positive: -1, 1 and
            // 2.5 give 8, 12 and 15.
            const uint32_t seed = uint32_t(std::lround(degrees * 2 + 10));
            RecogTextBlock straight{}, turned{};
            // ASSERT for the straight page, since without its fields there is nothing to compare
            // the turned one with.
            ASSERT_EQ(read(Page(k.type, seed, 0), k.kind, straight), 0) << docgen::TypeName(k.type);
            EXPECT_EQ(read(Page(k.type, seed, degrees), k.kind, turned), 0) << docgen::TypeName(k.type) << degrees;
            // The turned page is held against the reading of its straight twin, not against the
            // generator's truth, so the test asks only that the turn changes nothing.
            for (const auto& [a, b] : {std::pair{straight.Name, turned.Name}, {straight.Sex, turned.Sex},
                                       {straight.Nation, turned.Nation}, {straight.Birth, turned.Birth},
                                       {straight.Address, turned.Address}, {straight.Number, turned.Number}})
                EXPECT_STREQ(b, a) << docgen::TypeName(k.type) << " turned " << degrees;
        }
}

} // namespace
