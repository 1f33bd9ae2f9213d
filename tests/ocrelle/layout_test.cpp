// Layouts on generated documents: every field rectangle covers the ground
// truth line it stands for.
#include "docgen.h"
#include "overlay.h"
#include "layouts.h"
#include "ocrtest.h"
#include "testdir.h"

#include <gtest/gtest.h>

using namespace ocrtest;

namespace {

// Touching edges count as covered, but one pixel short on any side fails. Both boxes must be in
// page coordinates, so card-relative rectangles go through OnPage first.
bool Covers(const ocrelle::LayoutRect& r, const docgen::Box& b)
{
    return r.Left <= b.left && r.Top <= b.top && r.Right >= b.right && r.Bottom >= b.bottom;
}

const docgen::LineTruth& Role(const docgen::Truth& t, const std::string& role)
{
    for (const auto& l : t.lines)
        if (l.role == role)
            return l;
    // The function returns a reference, so there is no empty result to give for an unknown role;
    // the exception fails the test.
    throw std::runtime_error("no line " + role);
}

struct Loaded {
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
};

std::unique_ptr<Loaded> LoadDocument(const docgen::Document& d, const std::string& path)
{
    auto l = std::make_unique<Loaded>();
    // ASSERT macros need a void function, so EXPECT is used here: a failed write or load is
    // reported, and the caller still gets a usable pointer.
    EXPECT_TRUE(ocrelle::WriteImageFile(d.page, path.c_str()));
    ocrelle::InitWorkImage(l->image, l->layout);
    EXPECT_EQ(ocrelle::LoadWorkImage(l->image, l->layout, path.c_str()), 1);
    return l;
}

TEST(OcrelleMrzLayout, ZoneImagesOverTheEnvelope)
{
    testsupport::TempDir dir;
    int cases = 0;
    for (uint32_t seed = 0; seed < 12; ++seed) {
        docgen::Options o;
        o.type = docgen::DocType::PassportZone;
        o.seed = seed;
        // The remainders have different periods, so the seeds mix the settings. Seed 7 gives
        // offsetX 0, offsetY 0, noise 6 and blur 0.4. offsetY and blur share seed % 3, so an
        // upward shift of 10 comes only with no blur.
        o.offsetX = int(seed % 5) * 7 - 14;
        o.offsetY = int(seed % 3) * 10 - 10;
        o.noise = double(seed % 4) * 2;
        o.blur = (seed % 3) * 0.4;
        const docgen::Document d = docgen::Generate(o);
        // Odd seeds pass through a lossy JPEG, even ones through a BMP.
        auto l = LoadDocument(d, dir.file(seed % 2 ? "zone.jpg" : "zone.bmp").toStdString());
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(ocrelle::LayoutMrzRegion(l->image, l->layout), 0);
        EXPECT_TRUE(Covers(l->layout.NameRect, Role(d.truth, "mrz1").box));
        EXPECT_TRUE(Covers(l->layout.NumberRect, Role(d.truth, "mrz2").box));
        // Covering alone would allow two rectangles that run into each other; this keeps at least
        // 5 rows between the lines.
        EXPECT_LE(l->layout.NameRect.Bottom + 5, l->layout.NumberRect.Top);
        // The number rectangle must also span nearly the full image width, not just the printed
        // characters.
        EXPECT_LE(l->layout.NumberRect.Left, 10);
        EXPECT_GE(l->layout.NumberRect.Right, l->image.width() - 20);
        ++cases;
    }
    EXPECT_EQ(cases, 12);
}

// Share of the truth box that the found box covers.
double Overlap(const ocrelle::LayoutRect& r, const docgen::Box& b)
{
    // Both edges belong to a box, hence the + 1: boxes that share a single column overlap by a
    // width of 1.
    const int w = std::min(r.Right, b.right) - std::max(r.Left, b.left) + 1;
    const int h = std::min(r.Bottom, b.bottom) - std::max(r.Top, b.top) + 1;
    // Checked before multiplying, since two negative sides would give a positive area.
    if (w <= 0 || h <= 0)
        return 0;
    // Only the truth box is in the divisor. For a truth of 0 to 9 both ways, a find of 0 to 7 by 0
    // to 9 gives 80 / 100 = 0.8, while a find of the whole page gives 1.
    return double(w) * h / (double(b.right - b.left + 1) * (b.bottom - b.top + 1));
}

// Field rectangles count from the card's top left corner and the generator's truth from the
// page's, so the card's corner is added to both corners.
ocrelle::LayoutRect OnPage(ocrelle::LayoutRect r, const ocrelle::LayoutRect& card)
{
    return {r.Left + card.Left, r.Top + card.Top, r.Right + card.Left, r.Bottom + card.Top};
}

TEST(OcrelleMrzLayout, PassportPagesOverTheEnvelope)
{
    testsupport::TempDir dir;
    for (uint32_t seed = 0; seed < 8; ++seed) {
        docgen::Options o;
        o.type = docgen::DocType::Passport;
        o.seed = seed;
        o.offsetX = int(seed % 4) * 10 - 15;
        o.offsetY = int(seed % 3) * 15 - 15;
        o.noise = double(seed % 4) * 2;
        o.blur = (seed % 3) * 0.4;
        const docgen::Document d = docgen::Generate(o);
        auto l = LoadDocument(d, dir.file(seed % 2 ? "page.jpg" : "page.tif").toStdString());
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(ocrelle::LayoutPassport(l->image, l->layout), 0);
        const auto& card = l->layout.CardRect;
        EXPECT_TRUE(Covers(OnPage(l->layout.NameRect, card), Role(d.truth, "mrz1").box));
        EXPECT_TRUE(Covers(OnPage(l->layout.NumberRect, card), Role(d.truth, "mrz2").box));
        const auto photo = OnPage(l->layout.PhotoRect, card);
        EXPECT_GE(Overlap(photo, d.truth.photo), 0.8);
        const auto& t = d.truth.photo;
        // Overlap gives full marks to a box that is far too large, so the area is held to 1.3
        // times the truth as well.
        EXPECT_LE(double(photo.Right - photo.Left) * (photo.Bottom - photo.Top),
                  1.3 * double(t.right - t.left) * (t.bottom - t.top));
    }
}

// The result codes tell the failures apart: 4 for a blank page, 3 when only one line is found, 2
// for an image that has been reset. The order matters, as the last check needs the image emptied
// after the others have used it.
TEST(OcrelleMrzLayout, BlankAndOneLineZones)
{
    ocrelle::WorkImage im;
    ocrelle::CardLayout layout;
    // Blank: flat bright, or flat without texture.
    for (uint8_t level : {250, 120}) {
        LoadPage(im, FlatPage(1482, 240, level));
        EXPECT_EQ(ocrelle::LayoutMrzRegion(im, layout), 4) << int(level);
    }
    // One dark textured line only.
    Page p = FlatPage(1482, 240, 205);
    // Bars 14 wide at a step of 30 give the row the repeated light and dark changes of text, which
    // a solid bar would lack.
    for (int x = 80; x < 1400; x += 30)
        p.fill(x, 60, x + 14, 90, 30);
    LoadPage(im, p);
    EXPECT_EQ(ocrelle::LayoutMrzRegion(im, layout), 3);
    ocrelle::ResetWorkImage(im);
    EXPECT_EQ(ocrelle::LayoutMrzRegion(im, layout), 2);
}

} // namespace

namespace {

using docgen::GridOptions;

// Every card over a grid has every field rectangle covering its
// ground-truth line.
TEST(OcrelleNewIdLayout, CardsOverTheEnvelope)
{
    testsupport::TempDir dir;
    int hits = 0;
    std::string misses;
    const int total = 36;
    for (uint32_t seed = 1; seed <= uint32_t(total); ++seed) {
        const docgen::Options o = GridOptions(docgen::DocType::SecondGeneration, seed);
        const docgen::Document d = docgen::Generate(o);
        auto l = LoadDocument(d, dir.file(seed % 2 ? "card.jpg" : "card.bmp").toStdString());
        const int result = ocrelle::LayoutNewIdCard(l->image, l->layout);
        const auto& L = l->layout;
        // The conditions are gathered in one flag instead of separate assertions, so a bad seed
        // does not end the loop and the final message can list all the seeds that missed. The &&
        // order also keeps the rectangles from being judged after a failed layout.
        const bool ok = result == 0 && L.AddressLineCount == o.addressLines && docgen::LayoutCovers(L, d.truth)
                        && Overlap(OnPage(L.PhotoRect, L.CardRect), d.truth.photo) >= 0.8;
        hits += ok;
        if (!ok)
            misses += " " + std::to_string(seed);
    }
    EXPECT_EQ(hits, total) << "missed seeds:" << misses;
}

} // namespace

namespace {

// Three lines are drawn and four are expected back. The gaps are about 305 rows (95 to 400) and 35
// rows (435 to 470), so the added line goes to index 1 and the second and third drawn lines move
// to 2 and 3.
TEST(OcrelleNewIdLayout, GapRepairInsertsIntoTheLargestGap)
{
    // Three striped lines; the gap between the first two is the largest.
    Page p = FlatPage(984, 630, 205);
    for (const int top : {60, 400, 470})
        for (int x = 50; x < 500; x += 16)
            p.fill(x, top, x + 7, top + 35, 40);
    ocrelle::WorkImage im;
    LoadPage(im, p);
    ocrelle::LayoutRect lines[ocrelle::MaxTextLines]{};
    const ocrelle::LayoutRect area{0, 0, 600, 629};
    ASSERT_EQ(ocrelle::FindNewIdTextLines(ocrelle::grayView(im), area, lines, 630 / 28), 4);
    const int q = 629 / 4;
    // The added line is computed, not measured. Its sides lie a tenth of the 600 wide area in from
    // each edge, at 60 and 540. q is 157, so its height is 5 * 157 / 6 = 130; with the first line
    // ending near 95 it runs from about 100 to 230.
    EXPECT_EQ(lines[1], (ocrelle::LayoutRect{60, lines[0].Bottom + 5, 540, lines[0].Bottom + 5 + 5 * q / 6}));
    // Measured edges get a tolerance of 5 rows, whereas the computed rectangle above must match
    // exactly.
    EXPECT_NEAR(lines[0].Top, 60, 5);
    EXPECT_NEAR(lines[2].Top, 400, 5);
    EXPECT_NEAR(lines[3].Top, 470, 5);
}

} // namespace

namespace {

TEST(OcrelleDrivePermitLayout, PermitsOverTheEnvelope)
{
    testsupport::TempDir dir;
    int hits = 0;
    std::string misses;
    const int total = 24;
    for (uint32_t seed = 1; seed <= uint32_t(total); ++seed) {
        const docgen::Options o = GridOptions(docgen::DocType::DrivePermit, seed);
        const docgen::Document d = docgen::Generate(o);
        auto l = LoadDocument(d, dir.file(seed % 2 ? "permit.jpg" : "permit.bmp").toStdString());
        const int result = ocrelle::LayoutDrivePermit(l->image, l->layout);
        const auto& L = l->layout;
        const bool ok = result == 0 && docgen::LayoutCovers(L, d.truth) && Overlap(OnPage(L.PhotoRect, L.CardRect), d.truth.photo) >= 0.8;
        hits += ok;
        // The result code goes with the seed: 0 in the brackets means the layout succeeded but a
        // field or the photo was off.
        if (!ok)
            misses += " " + std::to_string(seed) + "(" + std::to_string(result) + ")";
    }
    EXPECT_EQ(hits, total) << "missed seeds:" << misses;
}

// In a thin face the number line's label leaves rows of hairlines the walk
// stops at: the line is still the number's, not a guess between its
// neighbours, straight and with the fields moved.
TEST(OcrelleDrivePermitLayout, ThinFaceNumberLineIsFoundOnThePage)
{
    testsupport::TempDir dir;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        docgen::Options o = GridOptions(docgen::DocType::DrivePermit, seed);
        o.face = docgen::Face::Ming;
        // Seeds 1 to 4 keep the fields in place and 5 to 8 move them, so both halves of the loop
        // are needed.
        o.layoutShift = seed > 4 ? 0.05 : 0;
        const docgen::Document d = docgen::Generate(o);
        auto l = LoadDocument(d, dir.file("permit.bmp").toStdString());
        ASSERT_EQ(ocrelle::LayoutDrivePermit(l->image, l->layout), 0) << seed;
        const auto line = OnPage(l->layout.TextLines[1], l->layout.CardRect);
        const docgen::Box number = Role(d.truth, "number").box;
        // The 8 row limits reject a box that is too tall or sits on a neighbouring line; the
        // overlap below rejects one that is too short or too narrow.
        EXPECT_GE(line.Top, number.top - 8) << seed;
        EXPECT_LE(line.Bottom, number.bottom + 8) << seed;
        EXPECT_GE(Overlap(line, number), 0.9) << seed;
    }
}

} // namespace

namespace {

TEST(OcrelleOldIdLayout, CardsOverTheEnvelope)
{
    testsupport::TempDir dir;
    int hits = 0;
    std::string misses;
    const int total = 24;
    for (uint32_t seed = 1; seed <= uint32_t(total); ++seed) {
        const docgen::Options o = GridOptions(docgen::DocType::FirstGeneration, seed);
        const docgen::Document d = docgen::Generate(o);
        auto l = LoadDocument(d, dir.file(seed % 2 ? "old.jpg" : "old.bmp").toStdString());
        const int result = ocrelle::LayoutOldIdCard(l->image, l->layout);
        // Set before the checks, because a nonzero result stops the && before LayoutCovers can
        // write its reason, and the message then still shows the code.
        std::string why = "result " + std::to_string(result);
        const bool ok = result == 0 && docgen::LayoutCovers(l->layout, d.truth, &why)
                        && Overlap(OnPage(l->layout.PhotoRect, l->layout.CardRect), d.truth.photo) >= 0.8;
        hits += ok;
        if (!ok)
            misses += " " + std::to_string(seed) + "(" + why + ")";
    }
    EXPECT_EQ(hits, total) << "missed seeds:" << misses;
}

} // namespace
