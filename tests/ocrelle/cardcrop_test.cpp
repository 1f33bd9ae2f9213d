// Statistics and the card crops on pages built by code.
#include "cardcrop.h"
#include "ocrtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace ocrtest;

namespace {

using Crop = std::function<bool(ocrelle::WorkImage&, ocrelle::LayoutRect&)>;

// A card of one tint on a dark margin.
Page CardOnMargin(int w, int h, ocrelle::LayoutRect card, uint8_t tint = 205, uint8_t margin = 40)
{
    // The fill takes its right and bottom edges as inclusive, like LayoutRect, so the card's last
    // column is card.Right and the margin starts one column after it.
    Page p = FlatPage(w, h, margin);
    p.fill(card.Left, card.Top, card.Right, card.Bottom, tint);
    return p;
}

// Every kept card pixel is the page pixel at the CardRect offset.
void ExpectMapping(const Page& page, const ocrelle::WorkImage& card, const ocrelle::LayoutRect& r)
{
    // LayoutRect holds its last row and column, hence the + 1: {40, 22, 1055, 745} must give an
    // image of 1016 x 724. The sizes are asserted first because the loops below take their bounds
    // from the card and use them to index the page.
    ASSERT_EQ(card.width(), r.Right - r.Left + 1);
    ASSERT_EQ(card.height(), r.Bottom - r.Top + 1);
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x) {
            const uint8_t v = page.gray[std::size_t(r.Top + y) * page.width + std::size_t(r.Left + x)];
            ASSERT_EQ(card.GrayRows.rows[std::size_t(y)][x], v) << x << "," << y;
            // The colour rows hold three bytes per pixel, and one sample from the middle of each
            // is enough on a grey page. It shows that the colour rows were cut at the same offset
            // as the grey ones.
            ASSERT_EQ(card.ColourRows.rows[std::size_t(y)][3 * x + 1], v);
        }
}

TEST(OcrelleStatistics, MeanVarianceClampedAndEmpty)
{
    // Half the pixels lie 50 above the mean of 150 and half 50 below it, so the variance over the
    // full count is 50 * 50 = 2500.
    ocrelle::WorkImage im;
    Page p = FlatPage(10, 10, 100);
    p.fill(0, 0, 4, 9, 200); // left half 200, right half 100
    LoadPage(im, p);
    float m, v;
    ocrelle::RectMeanVariance(ocrelle::grayView(im), 0, 0, 10, 10, &m, &v);
    EXPECT_FLOAT_EQ(m, 150);
    EXPECT_FLOAT_EQ(v, 2500);
    // The start at -5 and the far ends are clamped to the page. The expected mean of 100 with no
    // variance shows that the second value is the start column: 8 leaves columns 8 and 9, both in
    // the right half.
    ocrelle::RectMeanVariance(ocrelle::grayView(im), -5, 8, 100, 100, &m, &v);
    EXPECT_FLOAT_EQ(m, 100);
    EXPECT_FLOAT_EQ(v, 0);
    // An empty rectangle has no pixels to divide by and must give zeros. The next call reaches the
    // same result from a start that lies beyond the page.
    ocrelle::RectMeanVariance(ocrelle::grayView(im), 3, 3, 0, 4, &m, &v);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(v, 0);
    ocrelle::RectMeanVariance(ocrelle::grayView(im), 20, 0, 5, 5, &m, &v);
    EXPECT_EQ(m, 0);
    // Row 2 gives 200, 200, 100, 100 for columns 3 to 6. With an exclusive end the mean would be
    // 166.7, so 150 pins the inclusive one.
    ocrelle::RowSegmentMeanVariance(ocrelle::grayView(im), 2, 3, 6, &m, &v);
    EXPECT_FLOAT_EQ(m, 150); // columns 3..6 inclusive
}

TEST(OcrelleCrops, EachDocumentOnItsPage)
{
    struct Case {
        const char* name;
        Crop crop;
        int w, h;
        ocrelle::LayoutRect card, expected;
    };
    // The second-generation card fills its page with no margin at all, and the crop still comes in
    // by five at the left and top and by four at the right and bottom: 983 - 4 = 979, 629 - 4 =
    // 625.
    const Case cases[] = {
        // The first-generation right edge stays five columns left of the margin.
        {"first generation", ocrelle::CropOldIdCard, 1095, 768, {40, 22, 1059, 745}, {40, 22, 1055, 745}},
        {"second generation", ocrelle::CropNewIdCard, 984, 630, {0, 0, 983, 629}, {5, 5, 979, 625}},
        {"permit", ocrelle::CropDrivePermit, 1095, 768, {30, 26, 1068, 734}, {30, 26, 1068, 734}},
        {"passport", ocrelle::CropPassportPage, 1482, 1035, {40, 30, 1441, 1004}, {40, 30, 1441, 1004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = CardOnMargin(c.w, c.h, c.card);
        ocrelle::WorkImage im;
        LoadPage(im, page);
        ocrelle::LayoutRect r;
        ASSERT_TRUE(c.crop(im, r));
        EXPECT_EQ(r, c.expected);
        // The crop rewrites the image in place, so the comparison needs the page it was loaded
        // from. The card is one flat tint without a dark corner, so the first-generation crop must
        // not blank anything here either.
        ExpectMapping(page, im, r);
    }
}

TEST(OcrelleCrops, PageReferenceBounds)
{
    struct Case {
        Crop crop;
        uint8_t level;
        bool accepted;
    };
    // The pairs on both sides of a bound show that it is inclusive: 70 to 245 for the two identity
    // cards, and 70 to 240 for the permit, whose upper bound is lower.
    const Case cases[] = {
        {ocrelle::CropOldIdCard, 69, false},   {ocrelle::CropOldIdCard, 70, true},
        {ocrelle::CropOldIdCard, 245, true},   {ocrelle::CropOldIdCard, 246, false},
        {ocrelle::CropNewIdCard, 69, false},   {ocrelle::CropNewIdCard, 246, false},
        {ocrelle::CropNewIdCard, 245, true},   {ocrelle::CropPassportPage, 246, false},
        {ocrelle::CropDrivePermit, 240, true}, {ocrelle::CropDrivePermit, 241, false},
        {ocrelle::CropDrivePermit, 70, true},  {ocrelle::CropPassportPage, 69, false},
    };
    for (const Case& c : cases) {
        ocrelle::WorkImage im;
        LoadPage(im, FlatPage(600, 400, c.level));
        // The -1 values are a mark: a refused crop must leave the caller's rectangle as it was,
        // just as it leaves the image.
        ocrelle::LayoutRect r{-1, -1, -1, -1};
        EXPECT_EQ(c.crop(im, r), c.accepted) << int(c.level);
        if (!c.accepted) {
            EXPECT_EQ(im.width(), 600); // unchanged
            EXPECT_EQ(r.Left, -1);
        }
    }
}

TEST(OcrelleCrops, FirstGenerationRightEdgeWithoutAStop)
{
    // No column of a flat page is too dark or too bright: Right = W - 7.
    ocrelle::WorkImage im;
    LoadPage(im, FlatPage(600, 400, 150));
    ocrelle::LayoutRect r;
    ASSERT_TRUE(ocrelle::CropOldIdCard(im, r));
    EXPECT_EQ(r.Right, 600 - 7);
}

TEST(OcrelleCrops, RightScanStopsAtAVariedColumn)
{
    // Columns 960.. are either striped (mean 127.5, out of the band, but
    // varied) or flat 100 (out of the band, flat).
    for (const bool striped : {true, false}) {
        Page p = FlatPage(1000, 700, 200);
        for (int y = 0; y < 700; ++y)
            for (int x = 960; x < 1000; ++x)
                p.at(x, y) = striped ? uint8_t(y % 2 ? 255 : 0) : 100;
        ocrelle::WorkImage im;
        LoadPage(im, p);
        ocrelle::LayoutRect r;
        ASSERT_TRUE(ocrelle::CropPassportPage(im, r));
        // The scan comes in from the right. A striped column stops it at once, so column 999 is
        // kept, while the flat dark columns are passed over until 959, the last one at 200.
        EXPECT_EQ(r.Right, striped ? 999 : 959) << striped;
    }
}

TEST(OcrelleCrops, SecondGenerationBottomAcceptsTheBoundTopDoesNot)
{
    // Bands of exactly 0.8 of the card mean at the top and bottom.
    Page p = FlatPage(984, 630, 200);
    // The bound is 0.8 * 200 = 160, exactly the bands' level. At the top a row must be brighter
    // than that, so rows 0 to 29 are dropped. At the bottom equality is enough, so the edge stays
    // at its usual 629 - 4 = 625.
    p.fill(0, 0, 983, 29, 160);
    p.fill(0, 600, 983, 629, 160);
    ocrelle::WorkImage im;
    LoadPage(im, p);
    ocrelle::LayoutRect r;
    ASSERT_TRUE(ocrelle::CropNewIdCard(im, r));
    EXPECT_EQ(r.Top, 30);
    EXPECT_EQ(r.Bottom, 625);
}

TEST(OcrelleCrops, CornerBlankingOnlyOverADarkCorner)
{
    for (const bool dark : {true, false}) {
        Page p = CardOnMargin(1095, 768, {40, 22, 1059, 745});
        // In card coordinates the box starts at column 851, row 10.
        if (dark)
            p.fill(40 + 851, 22 + 10, 40 + 972, 22 + 168, 60);
        ocrelle::WorkImage im;
        LoadPage(im, p);
        ocrelle::LayoutRect r;
        ASSERT_TRUE(ocrelle::CropOldIdCard(im, r));
        // The box is derived from these sizes: its last row is 724 / 5 + 10 = 154 and its last
        // column 1016 - 20 = 996. The dark patch reaches down to card row 168, so row 155 must
        // still show 60.
        ASSERT_EQ(im.width(), 1016);
        ASSERT_EQ(im.height(), 724);
        const auto px = [&](int x, int y) { return im.GrayRows.rows[std::size_t(y)][x]; };
        if (dark) {
            // Rows 10..H/5+10, columns x-3..W-20: lighter than the card.
            EXPECT_EQ(px(900, 10), 255);
            EXPECT_EQ(px(848, 154), 255);
            EXPECT_EQ(im.ColourRows.rows[154][3 * 996], 255);
            EXPECT_EQ(px(847, 100), 205);
            EXPECT_EQ(px(900, 155), 60);
            EXPECT_EQ(px(900, 9), 205);
        } else {
            for (int y = 0; y < 200; ++y)
                ASSERT_EQ(px(900, y), 205);
        }
    }
}

// A card in the top-left part of a whole-area scan on a darker surface.
Page ScannerArea(int w, int h, ocrelle::LayoutRect card)
{
    Page p = FlatPage(w, h, 60);
    // Both surfaces get a small repeating texture, 58 to 62 outside the card and 190 to 219 on it,
    // so neither is perfectly flat and the two ranges stay far apart.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = uint8_t(58 + (x + 2 * y) % 5);
    for (int y = card.Top; y <= card.Bottom; ++y)
        for (int x = card.Left; x <= card.Right; ++x)
            p.at(x, y) = uint8_t(190 + (x * 13 + y * 7) % 30);
    return p;
}

TEST(OcrelleCropToCard, CardFoundOnTheScannerSurface)
{
    const Page page = ScannerArea(1230, 2040, {30, 40, 1050, 700});
    ocrelle::WorkImage im;
    LoadPage(im, page);
    ocrelle::LayoutRect r;
    ASSERT_TRUE(ocrelle::CropToCard(im, r));
    // The found rectangle keeps a rim of the surface around the card: five pixels at the left and
    // top, six at the right and bottom.
    EXPECT_EQ(r, (ocrelle::LayoutRect{25, 35, 1056, 706}));
    ExpectMapping(page, im, r);
}

TEST(OcrelleCropToCard, BrightFlatPagesAreRejectedByTheirVariance)
{
    // Mean 210 with variance 576 (above 500) is taken, with 400 it is not.
    for (const auto& [spread, accepted] : {std::pair{24, true}, std::pair{20, false}}) {
        Page p = FlatPage(300, 200, 0);
        // Neighbouring pixels alternate by the spread around 210, so the mean stays put and the
        // variance is the spread squared: 24 gives 576, 20 gives 400.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                p.at(x, y) = uint8_t((x + y) % 2 ? 210 + spread : 210 - spread);
        ocrelle::WorkImage im;
        LoadPage(im, p);
        ocrelle::LayoutRect r;
        EXPECT_EQ(ocrelle::CropToCard(im, r), accepted) << spread;
    }
    // A dark flat page must be refused as well, so little variance is not excused by a low mean.
    ocrelle::WorkImage dark;
    LoadPage(dark, FlatPage(300, 200, 25));
    ocrelle::LayoutRect r;
    EXPECT_FALSE(ocrelle::CropToCard(dark, r));
}

} // namespace
