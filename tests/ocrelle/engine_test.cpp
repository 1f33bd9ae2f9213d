// The gray character engine on rendered glyphs, on generated cards and on
// damaged template files.
#include "docgen.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "gbk.h"
#include "glyphs.h"
#include "layout.h"
#include "ocrtest.h"
#include "setup.h"
#include "workimage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace ocrelle;
using ocrelle::glyphs::Degradation;
using ocrelle::glyphs::Font;
using ocrelle::glyphs::GlyphImage;

namespace {

// Returns the bytes of a file. One that cannot be opened gives an empty string and no error.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code as the engine gives it, with the first GBK byte in the low half: 年 is C4 EA in GBK and
// becomes 0xEAC4. ASCII stands for itself, and 0 means there is no two-byte code. The cast to
// char16_t limits it to characters of one UTF-16 unit.
uint16_t CodeOf(char32_t ch)
{
    if (ch < 0x80)
        return uint16_t(ch);
    const std::string g = gbk::fromUtf16(std::u16string(1, char16_t(ch)));
    return g.size() == 2 ? uint16_t(uint8_t(g[0]) | uint8_t(g[1]) << 8) : 0;
}

// Chinese characters of the library's sources and of the generator.
std::set<char32_t> ConstantCharacters()
{
    std::set<char32_t> out;
    std::vector<fs::path> files;
    // Leaves out files lying directly in a folder named engine.
    for (const auto& e : fs::recursive_directory_iterator(OCRELLE_SOURCE_DIR))
        if (e.is_regular_file() && e.path().parent_path().filename() != "engine")
            files.push_back(e.path());
    for (const auto& e : fs::directory_iterator(OCRELLE_DOCGEN_DIR))
        files.push_back(e.path());
    // The files are read as plain text, comments included, so a Chinese character added anywhere
    // in them must be a class of the engine as well. Punctuation falls outside the range, and the
    // set drops repeats.
    for (const auto& f : files)
        for (char32_t c : glyphs::FromUtf8(Slurp(f)))
            if (c >= 0x4E00 && c <= 0x9FFF)
                out.insert(c);
    return out;
}

// The arguments come as left, top, right, bottom, but the structure wants top and bottom first.
// Width and height are plain differences: 2 to 37 gives 35, and inverted edges give negative
// sizes. The cell only borrows the rows, so the picture must outlive it.
CharCellImage Cell(uint8_t* const* rows, int left, int top, int right, int bottom)
{
    return {{0, 0}, rows, top, bottom, left, right, right - left, bottom - top};
}

// The cell points into the glyph's row list, so callers keep the glyph in a variable for as long
// as they use the cell.
CharCellImage Cell(const GlyphImage& g) { return Cell(g.rows.data(), g.left, g.top, g.right, g.bottom); }

// The engine is started once for the whole suite and shared by its tests, which only ask it
// questions.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(StartGrayEngine(DefaultTemplatePath()), EngineStatus::Ready); }
    static void TearDownTestSuite() { FreeGrayChineseLibrary(nullptr); }
    static const glyphs::Renderer& renderer()
    {
        // Built on first use and then shared by the tests.
        static const glyphs::Renderer r;
        return r;
    }
    // The class list's characters by index, from the engine's codes.
    static char32_t CharOf(int index)
    {
        const uint16_t code = EngineClassCode(index);
        if (code < 0x80)
            return code;
        const std::string g{char(code & 0xFF), char(code >> 8)};
        return gbk::toUtf16(g).at(0);
    }
};

TEST_F(EngineTest, PinnedClassesHoldTheirCharacters)
{
    EXPECT_EQ(EngineClassCode(YearClass), CodeOf(U'年'));
    EXPECT_EQ(EngineClassCode(MonthClass), CodeOf(U'月'));
    EXPECT_EQ(EngineClassCode(DayClass), CodeOf(U'日'));
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(EngineClassCode(FirstDigitClass + d), uint16_t('0' + d)) << d;
    // One past the last class gives 0, the value that also means no code in CodeOf.
    EXPECT_EQ(EngineClassCode(EngineClassCount), 0);
    // Every class distinct and a Chinese character below the digits.
    std::set<uint16_t> codes;
    // insert reports false for a code already present, which finds two classes with the same
    // character.
    for (int i = 0; i < EngineClassCount; ++i) {
        const uint16_t c = EngineClassCode(i);
        EXPECT_TRUE(codes.insert(c).second) << i;
        if (i <= LastChineseClass) {
            // The low byte is the first GBK byte, which starts at 0x81, so this tells a Chinese
            // character from ASCII.
            EXPECT_GE(c & 0xFF, 0x81) << i;
        }
    }
}

TEST_F(EngineTest, EveryCharacterOfTheConstantTextsIsAClass)
{
    const auto chars = ConstantCharacters();
    ASSERT_GT(chars.size(), 100u); // the scan found the sources
    for (char32_t c : chars) {
        const uint16_t code = CodeOf(c);
        // Checked apart from the class, so that the message tells a character without a GBK code
        // from one the engine lacks.
        ASSERT_NE(code, 0) << "U+" << std::hex << uint32_t(c) << " has no GBK code";
        EXPECT_GE(EngineClassOfCode(code), 0) << "U+" << std::hex << uint32_t(c);
    }
    // Asked for by name, so they must be classes whether or not a scanned file holds them.
    for (char32_t c : {U'仡', U'仫', U'佤', U'珞', U'畲', U'祜'})
        EXPECT_GE(EngineClassOfCode(CodeOf(c)), 0) << "U+" << std::hex << uint32_t(c);
}

// Mildly degraded 36-pixel glyphs in the generator's fonts: the constant
// texts' characters and a spread over all classes.
TEST_F(EngineTest, RecognisesGeneratorFontGlyphs)
{
    std::vector<int> classes;
    for (char32_t c : ConstantCharacters())
        classes.push_back(EngineClassOfCode(CodeOf(c)));
    // Every eleventh class is enough to reach all parts of the list without rendering each one.
    // Classes already taken from the texts may come up twice.
    for (int i = 0; i <= LastChineseClass; i += 11)
        classes.push_back(i);
    int calls = 0, right = 0;
    uint32_t seed = 1;
    for (Font font : {Font::Sans, Font::Serif})
        for (int c : classes) {
            // The seed moves on with each glyph, so no two get the same one.
            const GlyphImage g = renderer().render(font, CharOf(c), {36, 0.6, 4, seed++});
            ASSERT_FALSE(g.empty()) << c;
            const CharCellImage cell = Cell(g);
            RecogCharResult r{};
            RecogGrayChineseCharEx(&cell, &r);
            ++calls;
            // The comparison counts as 1 or 0. A wrong glyph lowers the rate but does not fail the
            // test by itself.
            right += r.Codes[0] == EngineClassCode(c);
        }
    // Integer division rounds the limit down: 1010 calls need 979 right.
    EXPECT_GE(right, calls * 97 / 100) << right << " of " << calls;

    // Digits and the number's X: every one, in every font and level.
    const std::u32string number = U"0123456789X";
    for (Font font : glyphs::AllFonts)
        for (const Degradation& d : {Degradation{36, 0.6, 4, 9}, Degradation{30, 0.9, 6, 10}, Degradation{44, 0, 0, 11}})
            for (char32_t ch : number) {
                const GlyphImage g = renderer().render(font, ch, d);
                const CharCellImage cell = Cell(g);
                RecogCharResult r{};
                RecogGrayNumberCharEx(&cell, &r);
                EXPECT_EQ(r.Codes[0], uint16_t(ch)) << char(ch) << " font " << int(font) << " em " << d.em;
                // X is not among the digit classes, so the call limited to those can only be asked
                // about digits. It writes over the result of the number call.
                if (ch != U'X') {
                    RecogGrayChineseChar(&cell, &r, FirstDigitClass, LastDigitClass);
                    EXPECT_EQ(r.Codes[0], uint16_t(ch)) << char(ch) << " font " << int(font) << " em " << d.em;
                }
            }
}

TEST_F(EngineTest, TenAscendingCandidatesAgreeWithSingleClassCalls)
{
    uint32_t seed = 100;
    for (char32_t ch : {U'年', U'张', U'8', U'区', U'衢'}) {
        const GlyphImage g = renderer().render(Font::Serif, ch, {34, 0.7, 5, seed++});
        const CharCellImage cell = Cell(g);
        RecogCharResult all{};
        RecogGrayChineseCharEx(&cell, &all);
        // The character itself must come first before the rest of the list is worth checking.
        EXPECT_EQ(all.Codes[0], CodeOf(ch));
        EXPECT_EQ(all.Flag, 0);
        std::set<uint16_t> seen;
        for (int i = 0; i < 10; ++i) {
            EXPECT_NE(all.Codes[i], 0);
            // Ten different classes are wanted, so no class may fill two slots, even if several of
            // its templates are close.
            EXPECT_TRUE(seen.insert(all.Codes[i]).second);
            EXPECT_GE(all.Distances[i], 0);
            EXPECT_LE(all.Distances[i], MaxCharDistance);
            // Equal neighbours are allowed; only a falling distance is an error.
            if (i) {
                EXPECT_LE(all.Distances[i - 1], all.Distances[i]);
            }
            // The same class asked alone: its distance, in slot 0.
            const int cls = EngineClassOfCode(all.Codes[i]);
            // A distance must depend on the cell and the class alone, not on which other classes
            // were in the range.
            RecogCharResult one{};
            RecogGrayChineseChar(&cell, &one, cls, cls);
            EXPECT_EQ(one.Codes[0], all.Codes[i]);
            EXPECT_EQ(one.Distances[0], all.Distances[i]);
            // A range of one class has a single real candidate, so the other slots need only keep
            // the ascending order.
            for (int k = 1; k < 10; ++k)
                EXPECT_GE(one.Distances[k], one.Distances[k - 1]);
        }
        // A range holding the best class ranks it first with that distance.
        const int best = EngineClassOfCode(all.Codes[0]);
        RecogCharResult part{};
        // The best class may be among the first three, so the lower end is held at 0: best 1 gives
        // the range 0 to 4. These are at most seven classes, fewer than the ten slots.
        RecogGrayChineseChar(&cell, &part, std::max(0, best - 3), best + 3);
        EXPECT_EQ(part.Codes[0], all.Codes[0]);
        EXPECT_EQ(part.Distances[0], all.Distances[0]);
    }
}

TEST_F(EngineTest, SurnameOperationRanksOnlySurnames)
{
    const GlyphImage g = renderer().render(Font::Sans, U'欧', {36, 0.5, 3, 7});
    const CharCellImage cell = Cell(g);
    RecogCharResult r{};
    RecogGrayChineseFamilyName(&cell, &r);
    EXPECT_EQ(r.Codes[0], CodeOf(U'欧'));
    // The list holds class indices, not character codes, so each returned code is turned back into
    // its class before the search.
    const auto& surnames = LoadedTemplates()->surnames;
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(std::find(surnames.begin(), surnames.end(), uint16_t(EngineClassOfCode(r.Codes[i]))), surnames.end());
    // A character outside the list is never returned.
    const GlyphImage h = renderer().render(Font::Sans, U'的', {36, 0.5, 3, 8});
    const CharCellImage other = Cell(h);
    RecogGrayChineseFamilyName(&other, &r);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(r.Codes[i], CodeOf(U'的'));
}

// Cells without a character: the range's first classes at the largest
// distance, and nothing read beyond the cell.
TEST_F(EngineTest, EmptyInvertedAndBlankCellsGiveTheLargestDistance)
{
    ocrtest::Page page = ocrtest::FlatPage(40, 40, 200);
    std::vector<uint8_t*> rows;
    // The pointers lead into the page's own pixels, so page has to stay alive and unchanged in
    // size.
    for (int y = 0; y < 40; ++y)
        rows.push_back(&page.at(0, y));
    const struct {
        const char* what;
        CharCellImage cell;
    } cases[] = {{"flat", Cell(rows.data(), 2, 2, 37, 37)},
                 {"inverted columns", Cell(rows.data(), 30, 2, 10, 37)},
                 {"inverted rows", Cell(rows.data(), 2, 30, 37, 10)},
                 {"no rows", Cell(nullptr, 2, 2, 37, 37)}};
    for (const auto& c : cases) {
        RecogCharResult r{};
        // With every distance at the maximum nothing ranks one class before another, so the slots
        // must keep class order: 0x100, 0x101 and so on to 0x109.
        RecogGrayChineseChar(&c.cell, &r, 0x100, 0x200);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(r.Codes[i], EngineClassCode(0x100 + i)) << c.what;
            EXPECT_EQ(r.Distances[i], MaxCharDistance) << c.what;
        }
        // The same cells with a range of one class: slot 0 must still name that class.
        RecogGrayChineseChar(&c.cell, &r, YearClass, YearClass);
        EXPECT_EQ(r.Codes[0], EngineClassCode(YearClass)) << c.what;
        EXPECT_EQ(r.Distances[0], MaxCharDistance) << c.what;
    }
    // A cell over the whole picture (an exact-size buffer) reads only it.
    const GlyphImage whole = renderer().render(Font::Serif, U'址', {36, 0.5, 3, 2});
    // Right and bottom edges belong to the cell, hence width - 1 and height - 1.
    const CharCellImage all = Cell(whole.rows.data(), 0, 0, whole.width - 1, whole.height - 1);
    RecogCharResult w{};
    RecogGrayChineseCharEx(&all, &w);
    EXPECT_EQ(w.Codes[0], CodeOf(U'址'));
    // A range beyond the classes is clamped; an empty one still fills slots.
    const GlyphImage g = renderer().render(Font::Sans, U'5', {36, 0, 0, 1});
    const CharCellImage five = Cell(g);
    RecogCharResult r{};
    // The upper end lies beyond the last class. Once it is clamped, exactly the ten digits remain,
    // and the set below shows them all.
    RecogGrayChineseChar(&five, &r, FirstDigitClass, 0x2000);
    EXPECT_EQ(r.Codes[0], uint16_t('5'));
    std::set<uint16_t> digits(std::begin(r.Codes), std::end(r.Codes));
    EXPECT_EQ(digits.size(), 10u);
    EXPECT_EQ(*digits.begin(), uint16_t('0'));
    EXPECT_EQ(*digits.rbegin(), uint16_t('9'));
    // The first class lies after the last, so there is no candidate at all.
    RecogGrayChineseChar(&five, &r, 10, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.Distances[i], MaxCharDistance);
}

// Cells cut from generated cards by their sidecar boxes: the readers'
// absolute thresholds rest on these levels.
TEST_F(EngineTest, DistancesOnGeneratedCardsAreCalibrated)
{
    double best = 0, runner = 0;
    int correct = 0, calls = 0, blanks = 0, blankLow = 0;
    int32_t blankMin = MaxCharDistance;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        docgen::Options o;
        // Odd seeds give second-generation cards and even ones first-generation. With serifs from
        // seed 3 on, both types are seen in both font styles.
        o.type = seed % 2 ? docgen::DocType::SecondGeneration : docgen::DocType::FirstGeneration;
        o.seed = seed;
        o.noise = 3;
        o.blur = 0.5;
        o.serif = seed > 2;
        const docgen::Document doc = docgen::Generate(o);
        WorkImage image;
        CardLayout layout;
        ASSERT_EQ(LoadWorkImage(image, layout, doc.page), 1);
        uint8_t* const* rows = image.GrayRows.data();
        // True if a box lies on the card and keeps clear of the photo and of every text line, so
        // that it can stand for blank card.
        auto inkFree = [&](const docgen::Box& b) {
            if (!doc.truth.card.contains(b))
                return false;
            auto overlaps = [&](const docgen::Box& o) {
                // Boxes up to 4 pixels apart still count as touching: beside a line ending at
                // column 100, a box starting at 104 is refused and one at 105 is not. The margin
                // keeps blurred edges out.
                return b.left <= o.right + 4 && b.right >= o.left - 4 && b.top <= o.bottom + 4 && b.bottom >= o.top - 4;
            };
            if (overlaps(doc.truth.photo))
                return false;
            for (const auto& l : doc.truth.lines)
                if (overlaps(l.box))
                    return false;
            return true;
        };
        for (const auto& line : doc.truth.lines)
            for (const auto& ch : line.chars) {
                const uint16_t code = CodeOf(ch.text.at(0));
                if (EngineClassOfCode(code) < 0)
                    continue; // punctuation and Latin letters
                const CharCellImage cell = Cell(rows, ch.box.left, ch.box.top, ch.box.right, ch.box.bottom);
                RecogCharResult r{};
                RecogGrayChineseCharEx(&cell, &r);
                ++calls;
                // Distances are summed for right answers only, as a misread character has no
                // meaningful best or runner-up. The means are therefore divided by correct, not by
                // calls.
                if (r.Codes[0] == code) {
                    ++correct;
                    best += r.Distances[0];
                    runner += r.Distances[1];
                }
                // The same box moved onto blank card below the card's text.
                const int w = ch.box.right - ch.box.left, h = ch.box.bottom - ch.box.top;
                // Same columns and size, with the lower edge 12 above the card's. With the card's
                // bottom at 600 and a height of 30 the box runs from 558 to 588.
                const docgen::Box blank{ch.box.left, doc.truth.card.bottom - h - 12, ch.box.left + w, doc.truth.card.bottom - 12};
                if (inkFree(blank)) {
                    const CharCellImage empty = Cell(rows, blank.left, blank.top, blank.right, blank.bottom);
                    RecogGrayChineseCharEx(&empty, &r);
                    ++blanks;
                    blankMin = std::min(blankMin, r.Distances[0]);
                    // A single blank below 500 fails the test; the lowest distance is kept for the
                    // message.
                    blankLow += r.Distances[0] < 500;
                }
            }
    }
    ASSERT_GT(calls, 100);
    EXPECT_GE(correct, calls * 97 / 100) << correct << " of " << calls;
    // Together the limits keep three levels apart: right answers at 250 or less on average,
    // runners-up at 350 or more on average, and each blank at 500 or more.
    EXPECT_LE(best / correct, 250) << "mean best";
    EXPECT_GE(runner / correct, 350) << "mean runner-up";
    // Without enough blanks the next check would pass with nothing measured.
    EXPECT_GT(blanks, 20);
    EXPECT_EQ(blankLow, 0) << "lowest blank " << blankMin;
    // Printed on success as well, so that a slow drift towards the limits can be seen.
    std::printf("cards: %d/%d right, mean best %.0f, mean runner-up %.0f, %d blanks (lowest %d)\n", correct, calls,
                best / correct, runner / correct, blanks, blankMin);
}

} // namespace
