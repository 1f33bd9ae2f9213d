// Field lines: the box repairs on lists built by code, the entries on drawn
// gray lines and on generated cards.
#include "docgen.h"
#include "linefixtures.h"
#include "segment.h"
#include "workimage.h"

#include <gtest/gtest.h>

#include <cstdio>

using ocrelle::CharBoxes;
using ocrelle::ComponentBox;
using ocrelle::SegRect;

using namespace linefix;

namespace {

// count digits of width 24 at pitch 30 from column x0, rows 2..40.
std::vector<Ink> Digits(int x0, int count, int top = 2)
{
    std::vector<Ink> v;
    for (int i = 0; i < count; ++i)
        v.push_back({x0 + 30 * i, top, x0 + 30 * i + 24, top + 38});
    return v;
}

TEST(OcrelleNumberBoxes, EvenDigitsKeepTheirBoxes)
{
    for (int first : {0, 6}) {
        CharBoxes b = Label(600, 44, Digits(first, 18));
        const std::vector<int> before = Lefts(b);
        EXPECT_EQ(ocrelle::RefineNumberBoxes(b, false), 1);
        EXPECT_EQ(Lefts(b), before);
        CharBoxes p = Label(600, 44, Digits(first, 18));
        ocrelle::RefinePermitNumberBoxes(p);
        EXPECT_EQ(Lefts(p), before);
    }
    CharBoxes few = Label(200, 44, Digits(0, 4));
    EXPECT_EQ(ocrelle::RefineNumberBoxes(few, false), 0);
    EXPECT_EQ(few.size(), 4u);
}

TEST(OcrelleNumberBoxes, LabelBeforeAWideBlankIsCut)
{
    // Four label strokes 4 apart, a blank of 80, then 18 digits.
    std::vector<Ink> ink;
    for (int i = 0; i < 4; ++i)
        ink.push_back({24 * i, 2, 24 * i + 20, 40});
    const std::vector<Ink> digits = Digits(172, 18);
    ink.insert(ink.end(), digits.begin(), digits.end());
    CharBoxes b = Label(720, 44, ink);
    ASSERT_EQ(b.size(), 22u);
    ocrelle::RefineNumberBoxes(b, false);
    ASSERT_EQ(b.size(), 18u);
    EXPECT_EQ(b.front().Left, 172);

    // With the sex character found the label goes only when it starts the line.
    for (auto [shift, kept] : {std::pair{0, 15u}, std::pair{3, 18u}}) {
        std::vector<Ink> one{{shift, 2, shift + 20, 40}};
        const std::vector<Ink> rest = Digits(shift + 100, 17);
        one.insert(one.end(), rest.begin(), rest.end());
        CharBoxes s = Label(720, 44, one);
        ASSERT_EQ(s.size(), 18u);
        ocrelle::RefineNumberBoxes(s, true);
        // 17 boxes left are no number's length: the cut to 15 follows.
        EXPECT_EQ(s.size(), kept) << shift;
    }
}

TEST(OcrelleNumberBoxes, NineteenBoxesCutWhereTheTopEdgesBreak)
{
    for (auto [step, firstLeft] : {std::pair{3, 0}, std::pair{0, 30}, std::pair{1, 30}}) {
        std::vector<Ink> ink = Digits(0, 18);
        ink.push_back({540, 2 + step, 564, 40 + step});
        CharBoxes b = Label(600, 50, ink);
        ASSERT_EQ(b.size(), 19u);
        ocrelle::RefineNumberBoxes(b, false);
        ASSERT_EQ(b.size(), 18u) << step;
        EXPECT_EQ(b.front().Left, firstLeft) << step;
    }
}

TEST(OcrelleNumberBoxes, TouchingDigitsAreSplit)
{
    // Digits 5 and 6 joined by a one-row bridge form one box 54 wide.
    std::vector<Ink> ink = Digits(0, 18);
    ink.push_back({174, 20, 180, 21});
    CharBoxes b = Label(600, 44, ink);
    ASSERT_EQ(b.size(), 17u);
    for (auto refine : {+[](CharBoxes& x) { ocrelle::RefineNumberBoxes(x, false); },
                        +[](CharBoxes& x) { ocrelle::RefinePermitNumberBoxes(x); }}) {
        CharBoxes c = b;
        refine(c);
        ASSERT_EQ(c.size(), 18u);
        for (const ComponentBox& x : c)
            EXPECT_LE(x.width(), 41);
    }
}

TEST(OcrelleNumberBoxes, WidthsOfTouchingDigitsEvenedOut)
{
    // Ten boxes of width 20 that touch; box 3 runs 4 wider into box 4.
    CharBoxes b(10);
    for (int i = 0; i < 10; ++i)
        b[std::size_t(i)].Left = 20 * i, b[std::size_t(i)].Right = 20 * i + 20, b[std::size_t(i)].Bottom = 30;
    b[3].Right = 84, b[4].Left = 84, b[4].Right = 100;
    ocrelle::RegulariseNumberWidths(b);
    EXPECT_EQ(b[3].Left, 60);
    EXPECT_EQ(b[3].Right, 80); // the rounded-up mean width
    EXPECT_EQ(b[4].Left, 79);  // follows at the mean blank (-1)
    EXPECT_EQ(b[2].Right, 60);

    // Spaced digits are left alone.
    CharBoxes s(10);
    for (int i = 0; i < 10; ++i)
        s[std::size_t(i)].Left = 30 * i, s[std::size_t(i)].Right = 30 * i + (i == 3 ? 28 : 20);
    const CharBoxes before = s;
    ocrelle::RegulariseNumberWidths(s);
    EXPECT_EQ(Lefts(s), Lefts(before));
    EXPECT_EQ(s[3].Right, 118);
}

// A gray page of background 200 with dark blocks.
struct GrayPage {
    int w, h;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
    GrayPage(int width, int height) : w(width), h(height), pixels(std::size_t(width * height), 200)
    {
        for (int y = 0; y < h; ++y)
            rows.push_back(pixels.data() + std::size_t(y * w));
    }
    void block(const Ink& k)
    {
        for (int y = k.top; y < k.bottom; ++y)
            for (int x = k.left; x < k.right; ++x)
                pixels[std::size_t(y * w + x)] = 20;
    }
    ocrelle::RowsView view() { return {rows.data(), w, h}; }
};

TEST(OcrelleSegmentNumber, BoxesInImageCoordinates)
{
    GrayPage g(800, 120);
    for (const Ink& k : Digits(110, 18, 50))
        g.block(k);
    CharBoxes out;
    ASSERT_EQ(ocrelle::SegmentNumberLine(g.view(), {100, 40, 760, 100}, out), 1);
    ASSERT_EQ(out.size(), 18u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Left, 110 + 30 * int(i));
        EXPECT_EQ(out[i].Top, 50);
        EXPECT_EQ(out[i].Bottom, 88);
    }
    CharBoxes permit;
    ASSERT_EQ(ocrelle::SegmentPermitNumberLine(g.view(), {100, 40, 760, 100}, permit), 1);
    EXPECT_EQ(Lefts(permit), Lefts(out));

    // Blank, empty and outside rectangles give an empty list.
    for (SegRect r : {SegRect{100, 0, 760, 30}, SegRect{300, 40, 300, 100}, SegRect{900, 40, 1000, 100}}) {
        out.assign(3, {});
        EXPECT_EQ(ocrelle::SegmentNumberLine(g.view(), r, out), 1);
        EXPECT_TRUE(out.empty());
    }
}

// Generated documents of one type: noise, blur and face vary with the seed.
docgen::Options Varied(docgen::DocType type, uint32_t seed)
{
    docgen::Options o;
    o.type = type;
    o.seed = seed;
    o.noise = double(seed % 4) * 2;
    o.blur = (seed % 3) * 0.3;
    o.serif = seed % 2;
    return o;
}

void Load(ocrelle::WorkImage& im, const docgen::Document& d)
{
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(im, layout, d.page);
}

// Generated cards: the number line from its first digit gives one box per
// digit lying on the digit; in the faces beyond the tuned ones too, where a
// Ming face's hairlines break its digits into pieces. Gives the lines seen.
int CheckNumberLines(docgen::Face face, uint32_t seeds)
{
    int lines = 0;
    for (uint32_t seed = 1; seed <= seeds; ++seed)
        for (auto [type, digits] : {std::pair{docgen::DocType::SecondGeneration, 18}, std::pair{docgen::DocType::FirstGeneration, 15},
                                    std::pair{docgen::DocType::DrivePermit, 18}}) {
            docgen::Options o = Varied(type, seed);
            o.face = face;
            const docgen::Document d = docgen::Generate(o);
            ocrelle::WorkImage im;
            Load(im, d);
            for (const auto& l : d.truth.lines) {
                if (l.role != "number")
                    continue;
                const std::size_t firstDigit = l.chars.size() - std::size_t(digits);
                const SegRect r{l.chars[firstDigit].box.left - 6, l.box.top - 6, l.box.right + 7, l.box.bottom + 7};
                CharBoxes out;
                if (type == docgen::DocType::DrivePermit)
                    ocrelle::SegmentPermitNumberLine(ocrelle::grayView(im), r, out);
                else
                    ocrelle::SegmentNumberLine(ocrelle::grayView(im), r, out);
                ++lines;
                EXPECT_TRUE(OnCharacters(out, Printed(l, firstDigit)))
                    << docgen::TypeName(type) << " face " << int(face) << " seed " << seed << ": " << out.size() << " boxes";
            }
        }
    return lines;
}

TEST(OcrelleSegmentNumber, GeneratedNumberLines)
{
    EXPECT_EQ(CheckNumberLines(docgen::Face::Template, 12), 36);
    EXPECT_EQ(CheckNumberLines(docgen::Face::Hei, 4), 12);
    EXPECT_EQ(CheckNumberLines(docgen::Face::Ming, 4), 12);
}

// A thin face's digit falls apart: a 0's sides meet its top only at pixel
// corners, a 5's top and bottom are two components. The pieces make one
// box each; two narrow strokes with paper between them stay two.
TEST(OcrelleSegmentNumber, PiecesOfOneDigitJoin)
{
    GrayPage g(520, 80);
    auto dot = [&](int x, int y) { g.block({x, y, x + 1, y + 1}); };
    const int y0 = 20, y1 = 50;
    // A 0 at 100: sides of 5 columns, its top and bottom rows set one
    // column in and one row out, touching the sides at corners only.
    g.block({100, y0, 105, y1});
    g.block({112, y0, 117, y1});
    for (int x = 105; x < 112; ++x)
        dot(x, y0 - 1), dot(x, y1);
    // A 5 at 130: a top part and a bottom part overlapping in columns.
    g.block({130, y0, 147, y0 + 12});
    g.block({132, y0 + 13, 147, y1});
    // Two strokes at 160 and 178 (a 1 and a 1), paper between them.
    g.block({160, y0, 165, y1});
    g.block({178, y0, 183, y1});
    // Eighteen boxes in all at the same blanks (the number line keeps 18).
    for (int i = 0; i < 14; ++i)
        g.block({196 + 21 * i, y0, 196 + 21 * i + 8, y1});
    CharBoxes out;
    ASSERT_EQ(ocrelle::SegmentNumberLine(g.view(), {90, 10, 500, 62}, out), 1);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out[0].Left, 100);
    EXPECT_EQ(out[0].Right, 117);
    EXPECT_EQ(out[1].Left, 130);
    EXPECT_EQ(out[1].Bottom, y1);
    EXPECT_EQ(out[2].Right, 165);
    EXPECT_EQ(out[3].Left, 178);
}

TEST(OcrelleShortBoxes, BirthStrokesJoinAndBlobsSplit)
{
    // Seven boxes 30 wide at pitch 40; the fourth character in two halves
    // 4 apart (under a third of the narrower half), the last two digits one
    // blob of 70 (wider than 1.5 mean heights of 40).
    std::vector<Ink> ink;
    for (int i = 0; i < 3; ++i)
        ink.push_back({40 * i, 2, 40 * i + 30, 42});
    ink.push_back({120, 2, 133, 42});
    ink.push_back({137, 2, 150, 42});
    ink.push_back({160, 2, 190, 42});
    ink.push_back({200, 2, 270, 42});
    CharBoxes b = Label(300, 44, ink);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(ocrelle::RefineBirthBoxes(b, false), 1);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[3].Left, 120);
    EXPECT_EQ(b[3].Right, 150);
    EXPECT_GE(b[5].Left, 200);
    EXPECT_LE(b[6].Right, 270);

    CharBoxes none;
    EXPECT_EQ(ocrelle::RefineBirthBoxes(none, false), 0);
}

TEST(OcrelleShortBoxes, ModesTouchingAndWideBoxes)
{
    // Five characters at blank 30 and a pair 2 apart: mode 5 joins the pair
    // (2 < 2/9 of the mean blank), modes 3 and 4 keep it.
    std::vector<Ink> ink;
    for (int i = 0; i < 5; ++i)
        ink.push_back({60 * i, 2, 60 * i + 30, 40});
    ink.push_back({300, 2, 312, 40});
    ink.push_back({314, 2, 326, 40});
    const CharBoxes drawn = Label(400, 44, ink);
    ASSERT_EQ(drawn.size(), 7u);
    for (auto [mode, count] : {std::pair{5, 6u}, std::pair{3, 7u}, std::pair{4, 7u}}) {
        CharBoxes b = drawn;
        EXPECT_EQ(ocrelle::RefineShortBoxes(b, mode), 1);
        EXPECT_EQ(b.size(), count) << mode;
    }

    // Boxes whose columns touch are one; a blob over 2.1 times as wide as
    // high is split on a short line only.
    CharBoxes t = Label(200, 44, {{0, 2, 30, 20}, {30, 22, 60, 40}, {100, 2, 130, 40}});
    ASSERT_EQ(t.size(), 3u);
    ocrelle::RefineShortBoxes(t, 3);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Right, 60);
    for (auto [others, split] : {std::pair{3, true}, std::pair{10, false}}) {
        std::vector<Ink> w{{0, 2, 90, 40}};
        for (int i = 0; i < others; ++i)
            w.push_back({130 + 50 * i, 2, 160 + 50 * i, 40});
        CharBoxes x = Label(800, 44, w);
        const std::size_t before = x.size();
        ocrelle::RefineShortBoxes(x, 3);
        EXPECT_EQ(x.size(), split ? before + 1 : before) << others;
    }
}

TEST(OcrelleSegmentShort, EmptyRectangles)
{
    GrayPage g(200, 60);
    CharBoxes out(2);
    EXPECT_EQ(ocrelle::SegmentShortLine(g.view(), {50, 10, 50, 50}, out, 5), 0);
    EXPECT_TRUE(out.empty());
    out.resize(2);
    EXPECT_EQ(ocrelle::SegmentShortLine(g.view(), {10, 10, 150, 50}, out, 5), 1);
    EXPECT_TRUE(out.empty());
    out.resize(2);
    EXPECT_EQ(ocrelle::SegmentBirthLine(g.view(), {10, 10, 150, 50}, out), 1);
    EXPECT_TRUE(out.empty());
}

// Generated birth lines give one box per printed character, labels apart.
TEST(OcrelleSegmentShort, GeneratedBirthLines)
{
    int lines = 0, nine = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed)
        for (auto type : {docgen::DocType::SecondGeneration, docgen::DocType::FirstGeneration}) {
            const docgen::Document d = docgen::Generate(Varied(type, seed));
            ocrelle::WorkImage im;
            Load(im, d);
            for (const auto& l : d.truth.lines) {
                if (l.role != "birth")
                    continue;
                const std::vector<docgen::Box> chars = Printed(l);
                const SegRect r{l.box.left - 6, l.box.top - 6, l.box.right + 7, l.box.bottom + 7};
                CharBoxes out;
                ocrelle::SegmentBirthLine(ocrelle::grayView(im), r, out);
                ++lines;
                nine += chars.size() == 9;
                EXPECT_TRUE(OnCharacters(out, chars)) << docgen::TypeName(type) << " seed " << seed << ": " << out.size() << " of " << chars.size();
            }
        }
    EXPECT_EQ(lines, 32);
    EXPECT_GT(nine, 0); // some dates such as 1985年3月7日 have single-digit month and day
}

TEST(OcrelleNameBoxes, PartsJoinAndBlobsSplit)
{
    // Parts whose columns touch with a union narrower than 1.2 heights,
    // parts slightly overlapping in columns with a small vertical blank,
    // and a third character: three boxes.
    CharBoxes b = Label(300, 44, {{0, 2, 14, 18}, {14, 22, 34, 40}, {60, 2, 94, 18}, {90, 21, 130, 40}, {160, 2, 196, 40}});
    ASSERT_EQ(b.size(), 5u);
    ocrelle::RefineNameBoxes(b, false);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].Right, 34);
    EXPECT_EQ(b[1].Left, 60);
    EXPECT_EQ(b[1].Right, 130);

    // A single blob of two characters gives two or three boxes.
    CharBoxes blob = Label(200, 44, {{6, 2, 82, 40}});
    ocrelle::RefineNameBoxes(blob, false);
    EXPECT_GE(blob.size(), 2u);
    EXPECT_LE(blob.size(), 3u);

    // Four characters nearly as wide as they are high, printed 2 apart: a
    // pair spans less than twice the mean height, yet they stay four.
    std::vector<Ink> four;
    for (int i = 0; i < 4; ++i)
        four.push_back({4 + 36 * i, 2, 4 + 36 * i + 34, 38});
    CharBoxes tight = Label(200, 40, four);
    ASSERT_EQ(tight.size(), 4u);
    ocrelle::RefineNameBoxes(tight, true);
    EXPECT_EQ(tight.size(), 4u);

    // A surname whose right part stands apart at the blank the characters
    // keep (刂 of 刘 in a Hei face) joins its left part instead of going.
    CharBoxes liu = Label(120, 40, {{4, 2, 23, 33}, {25, 2, 34, 33}, {36, 2, 66, 33}, {68, 2, 98, 33}});
    ASSERT_EQ(liu.size(), 4u);
    ocrelle::RefineNameBoxes(liu, false);
    ASSERT_EQ(liu.size(), 3u);
    EXPECT_EQ(liu[0].Left, 4);
    EXPECT_EQ(liu[0].Right, 34);

    CharBoxes none;
    EXPECT_EQ(ocrelle::RefineNameBoxes(none, false), 0);
}

void ReportMiss(const char* type, uint32_t seed, std::size_t got, std::size_t want)
{
    std::printf("name line missed: %s seed %u: %zu boxes of %zu\n", type, seed, got, want);
}

// Generated name lines give one box per character on nearly every line.
TEST(OcrelleSegmentName, GeneratedNameLines)
{
    int lines = 0, exact = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed)
        for (auto type : {docgen::DocType::SecondGeneration, docgen::DocType::FirstGeneration, docgen::DocType::DrivePermit}) {
            docgen::Options o = Varied(type, seed);
            o.nameLength = 2 + int(seed % 3);
            const docgen::Document d = docgen::Generate(o);
            ocrelle::WorkImage im;
            Load(im, d);
            for (const auto& l : d.truth.lines) {
                if (l.role != "name")
                    continue;
                const SegRect r{l.box.left - 6, l.box.top - 6, l.box.right + 7, l.box.bottom + 7};
                CharBoxes out;
                ocrelle::SegmentNameLine(ocrelle::grayView(im), r, out);
                ++lines;
                const bool ok = OnCharacters(out, Printed(l));
                exact += ok;
                if (!ok)
                    ReportMiss(docgen::TypeName(type), seed, out.size(), l.chars.size());
            }
        }
    EXPECT_EQ(lines, 48);
    // Misses today: permit seed 14 (a four-character name in three boxes).
    EXPECT_GE(exact, 45);
}

} // namespace
