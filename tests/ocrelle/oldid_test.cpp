// The first-generation card: line arrangement and field rectangles on line
// tables built by code, the text-left gap and the photo check on drawn
// pages, and the layout on generated cards with an address gap.
#include "docgen.h"
#include "layouts.h"
#include "overlay.h"
#include "ocrtest.h"

#include <gtest/gtest.h>

#include <random>

using namespace ocrtest;
using ocrelle::LayoutRect;

namespace {

constexpr int W = 1020, H = 724;

// n lines 40 high at a pitch of 60 from row 40, columns 290..800; the last
// two at the card's bottom as the issue and number lines are.
ocrelle::CardLayout Lines(int n)
{
    ocrelle::CardLayout L;
    L.PhotoRect = {20, 20, 260, 405};
    for (int i = 0; i < n - 2; ++i)
        L.TextLines[i] = {290, 40 + 60 * i, 800, 80 + 60 * i};
    L.TextLines[n - 2] = {290, 580, 900, 620};
    L.TextLines[n - 1] = {290, 650, 760, 690};
    return L;
}

TEST(OcrelleOldIdFields, FiveLinesGiveNoAddress)
{
    ocrelle::CardLayout L = Lines(5);
    L.PhotoRect.Bottom = 200; // line 2 ends below three quarters of it
    ASSERT_EQ(ocrelle::ArrangeOldIdLines(L, 5), 5);
    ASSERT_EQ(ocrelle::SetOldIdFields(L, 5, W, H), 0);
    EXPECT_EQ(L.AddressLineCount, 0);
    EXPECT_EQ(L.IssueValidityRect, (LayoutRect{280, 573, 907, 627}));
    EXPECT_EQ(L.NumberRect, (LayoutRect{280, 645, 767, 697}));
    EXPECT_EQ(L.TextLines[4].Left, 280);
    // The name rectangle stops short of the card's last twelfth.
    L.TextLines[0].Right = 1000;
    ocrelle::SetOldIdFields(L, 5, W, H);
    EXPECT_EQ(L.NameRect.Right, W - W / 12);
    EXPECT_EQ(L.NameRect.Bottom, 90);
}

TEST(OcrelleOldIdFields, SurplusAndStrayLines)
{
    // Ten lines: three go after the birth line, seven remain.
    ocrelle::CardLayout ten = Lines(10);
    ten.PhotoRect.Bottom = 200;
    const LayoutRect sixth = ten.TextLines[6];
    EXPECT_EQ(ocrelle::ArrangeOldIdLines(ten, 10), 7);
    EXPECT_EQ(ten.LinesCompacted, 1);
    EXPECT_EQ(ten.TextLines[3], sixth);
    EXPECT_EQ(ten.TextLines[6].Top, 650);

    // Lines 2 and 3 beside the upper photo with seven lines, line 1 half a
    // pitch below line 0: line 1 is stray and goes.
    ocrelle::CardLayout seven = Lines(7);
    seven.TextLines[1] = {290, 70, 800, 100};
    const LayoutRect second = seven.TextLines[2];
    EXPECT_EQ(ocrelle::ArrangeOldIdLines(seven, 7), 6);
    EXPECT_EQ(seven.TextLines[1], second);
    EXPECT_EQ(seven.LinesCompacted, 0);
    // With six it stays.
    ocrelle::CardLayout six = Lines(6);
    six.TextLines[1] = {290, 70, 800, 100};
    EXPECT_EQ(ocrelle::ArrangeOldIdLines(six, 6), 6);
    // Every line at one pitch: the block was printed higher, line 1 is the
    // sex line and stays.
    ocrelle::CardLayout high = Lines(7);
    const LayoutRect sexLine = high.TextLines[1];
    EXPECT_EQ(ocrelle::ArrangeOldIdLines(high, 7), 7);
    EXPECT_EQ(high.TextLines[1], sexLine);
}

TEST(OcrelleOldIdFields, AddressGapsAndAFifthAddressLine)
{
    // Eight lines, a gap of 140 rows above the third address line: the
    // address ends after two lines and the last two take positions 5 and 6.
    ocrelle::CardLayout L = Lines(8);
    L.TextLines[5] = {290, 460, 800, 500};
    ASSERT_EQ(ocrelle::SetOldIdFields(L, 8, W, H), 0);
    EXPECT_EQ(L.AddressLineCount, 2);
    EXPECT_EQ(L.TextLineCount, 7);
    EXPECT_EQ(L.TextLines[5].Top, 580);
    EXPECT_EQ(L.IssueValidityRect.Top, 573);
    // The second address line as high as the first plus one row.
    EXPECT_EQ(L.AddressLines[1].Bottom - L.AddressLines[1].Top, L.AddressLines[0].Bottom - L.AddressLines[0].Top + 1);

    // Ten lines at an even pitch hold five address lines: refused.
    ocrelle::CardLayout ten;
    for (int i = 0; i < 10; ++i)
        ten.TextLines[i] = {290, 40 + 60 * i, 800, 80 + 60 * i};
    EXPECT_EQ(ocrelle::SetOldIdFields(ten, 10, W, H), 3);
    EXPECT_EQ(ten.AddressLineCount, 4);
}

// A textured card with a bright gap of five columns whose middle column is
// the brightest.
Page TextArea(int crest)
{
    Page p = FlatPage(W, H, 120);
    std::mt19937 rng(5);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p.at(x, y) = uint8_t(110 + rng() % 20);
    p.fill(crest - 2, 0, crest + 2, H - 1, 230);
    p.fill(crest, 0, crest, H - 1, 250);
    return p;
}

TEST(OcrelleOldIdTextLeft, TheGapMustLieRightOfAQuarter)
{
    ocrelle::WorkImage im;
    for (auto [crest, taken] : {std::pair{W / 4 + 19, false}, std::pair{W / 4 + 20, true}}) {
        LoadPage(im, TextArea(crest));
        LayoutRect area{0, 0, W - 1, H - 1};
        EXPECT_TRUE(ocrelle::FindOldIdTextLeft(ocrelle::grayView(im), area));
        EXPECT_EQ(area.Left, taken ? crest : 357) << crest;
    }
    // No bright gap at all: the first column at or beyond 0.35 W.
    LoadPage(im, FlatPage(W, H, 200));
    LayoutRect area{0, 0, W - 1, H - 1};
    ocrelle::FindOldIdTextLeft(ocrelle::grayView(im), area);
    EXPECT_EQ(area.Left, 357);
}

// A flat card with a textured photo at its top left, or turned by 180°.
Page PhotoCard(bool upsideDown)
{
    Page p = FlatPage(W, H, 205);
    std::mt19937 rng(9);
    for (int y = 30; y <= 400; ++y)
        for (int x = 30; x <= 250; ++x) {
            const int v = 120 + int(rng() % 60) - ((x - 140) * (x - 140) + (y - 180) * (y - 180) < 8000 ? 40 : 0);
            p.at(upsideDown ? W - 1 - x : x, upsideDown ? H - 1 - y : y) = uint8_t(v);
        }
    return p;
}

TEST(OcrelleOldIdPhoto, FoundAndCheckedAgainstTheOppositeCorner)
{
    ocrelle::WorkImage im;
    LayoutRect photo;
    LoadPage(im, PhotoCard(false));
    EXPECT_TRUE(ocrelle::FindOldIdPhoto(ocrelle::grayView(im), 290, photo));
    EXPECT_LE(photo.Left, 30);
    EXPECT_LE(photo.Top, 30);
    EXPECT_GE(photo.Right, 250);
    EXPECT_GE(photo.Bottom, 400);
    EXPECT_LE(photo.Right, 285);
    LoadPage(im, PhotoCard(true));
    EXPECT_FALSE(ocrelle::FindOldIdPhoto(ocrelle::grayView(im), 290, photo));
    LoadPage(im, FlatPage(W, H, 250));
    EXPECT_FALSE(ocrelle::FindOldIdPhoto(ocrelle::grayView(im), 290, photo));
}

TEST(OcrelleOldIdLines, AFlatCardListsTooManyCandidates)
{
    // Every row of a flat card is a candidate: past 200 the finder gives 0.
    ocrelle::WorkImage im;
    Page p = FlatPage(W, H, 205);
    for (int x = 300; x < 700; x += 16)
        p.fill(x, 100, x + 7, 140, 30);
    LoadPage(im, p);
    LayoutRect lines[ocrelle::MaxTextLines]{};
    EXPECT_EQ(ocrelle::FindOldIdTextLines(ocrelle::grayView(im), {290, 0, W - 1, H - 1}, lines, H / 30), 0);
    ocrelle::CardLayout layout;
    ocrelle::ResetWorkImage(im);
    EXPECT_EQ(ocrelle::LayoutOldIdCard(im, layout), 2);
}

TEST(OcrelleOldIdLayout, AGapEndsTheAddress)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        docgen::Options o = docgen::GridOptions(docgen::DocType::FirstGeneration, seed);
        o.addressLines = 3;
        o.lastAddressGap = 40;
        const docgen::Document d = docgen::Generate(o);
        ocrelle::WorkImage im;
        ocrelle::CardLayout L;
        ocrelle::LoadWorkImage(im, L, d.page);
        ASSERT_EQ(ocrelle::LayoutOldIdCard(im, L), 0) << seed;
        EXPECT_EQ(L.AddressLineCount, 2) << seed;
        EXPECT_EQ(L.TextLineCount, 7) << seed;
        for (const auto& l : d.truth.lines) {
            const LayoutRect& r = l.role == "issue_validity" ? L.IssueValidityRect : L.NumberRect;
            if (l.role == "issue_validity" || l.role == "number")
                EXPECT_TRUE(r.Left + L.CardRect.Left <= l.box.left && r.Right + L.CardRect.Left >= l.box.right
                            && r.Top + L.CardRect.Top <= l.box.top && r.Bottom + L.CardRect.Top >= l.box.bottom)
                    << l.role << " seed " << seed;
        }
    }
}

TEST(OcrelleOldIdLayout, AWalkThroughTheBlankBelowTheNumberIsNoLine)
{
    // One address line leaves a wide blank band; with little noise the walk
    // from a flat row below the number line reached the card's edge and gave
    // a narrow box that became the number line.
    docgen::Options o;
    o.type = docgen::DocType::FirstGeneration;
    o.seed = 126;
    o.offsetX = -15, o.offsetY = -7;
    o.noise = docgen::FirstGenerationMinNoise;
    o.nameLength = 2, o.addressLines = 1, o.blur = 0.2;
    const docgen::Document d = docgen::Generate(o);
    ocrelle::WorkImage im;
    ocrelle::CardLayout L;
    ocrelle::LoadWorkImage(im, L, d.page);
    ASSERT_EQ(ocrelle::LayoutOldIdCard(im, L), 0);
    EXPECT_EQ(L.TextLineCount, 6);
    std::string why;
    EXPECT_TRUE(docgen::LayoutCovers(L, d.truth, &why)) << why;
}

} // namespace
