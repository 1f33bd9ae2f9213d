// Free-text lines: the address and issue-line repairs on lists built by
// code, and all entries on generated lines whose rectangles take in the
// printed labels as the layouts' rectangles do.
#include "docgen.h"
#include "linefixtures.h"
#include "segment.h"
#include "state.h"
#include "workimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

using ocrelle::CharBoxes;
using ocrelle::SegRect;

using namespace linefix;

namespace {

// count characters 36 wide, 38 high, at the pitch from column x0.
std::vector<Ink> Characters(int x0, int count, int pitch = 42)
{
    std::vector<Ink> v;
    for (int i = 0; i < count; ++i)
        v.push_back({x0 + pitch * i, 3, x0 + pitch * i + 36, 41});
    return v;
}

TEST(OcrelleTextBoxes, TouchingPartsJoinOnlyOnIdentityCardLines)
{
    // Six characters 4 apart, the third in two halves whose columns just
    // touch (the right half lower, so the halves are two components). The
    // halves span just over an em, so only the touch can join them.
    std::vector<Ink> ink = Characters(10, 6, 40);
    ink[2] = {88, 3, 108, 22};
    ink.insert(ink.begin() + 3, Ink{108, 24, 128, 41});
    const CharBoxes drawn = Label(300, 44, ink);
    ASSERT_EQ(drawn.size(), 7u);
    CharBoxes t = drawn;
    EXPECT_EQ(ocrelle::RefineTextBoxes(t, false), 1);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[2].Left, 88);
    EXPECT_EQ(t[2].Right, 128);
    // The permit's repair wants a tenth of the wider part in common.
    CharBoxes p = drawn;
    EXPECT_EQ(ocrelle::RefinePermitAddressBoxes(p), 1);
    EXPECT_EQ(Lefts(p), Lefts(drawn));
}

TEST(OcrelleTextBoxes, PartsWithinAnEmJoinButDigitsStayApart)
{
    // Five characters 12 apart, the second in two full-height parts as far
    // apart as the characters (so no gap rule joins them), then two digits
    // 6 apart: lower than the characters and together wider than an em.
    std::vector<Ink> ink = Characters(10, 5, 48);
    ink[1] = {58, 3, 70, 41};
    ink.insert(ink.begin() + 2, Ink{82, 3, 94, 41});
    ink.push_back({250, 13, 268, 41});
    ink.push_back({274, 13, 292, 41});
    const CharBoxes drawn = Label(300, 44, ink);
    ASSERT_EQ(drawn.size(), 8u);
    const std::vector<int> joined{10, 58, 106, 154, 202, 250, 274};
    for (const bool permit : {false, true}) {
        CharBoxes b = drawn;
        EXPECT_EQ(permit ? ocrelle::RefinePermitAddressBoxes(b) : ocrelle::RefineTextBoxes(b, false), 1);
        EXPECT_EQ(Lefts(b), joined) << (permit ? "permit" : "card");
        ASSERT_EQ(b.size(), joined.size());
        EXPECT_EQ(b[1].Right, 94);
    }
}

TEST(OcrelleTextBoxes, JoinedCharactersAreSplit)
{
    // Two characters printed as one blob 76 wide (over 1.8 heights of 38).
    std::vector<Ink> ink = Characters(10, 5);
    ink[4] = {178, 3, 254, 41};
    CharBoxes t = Label(300, 44, ink);
    ASSERT_EQ(t.size(), 5u);
    ocrelle::RefineTextBoxes(t, false);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_LE(t[5].width(), 42);
}

TEST(OcrelleTextBoxes, NarrowMarkBetweenCharacters)
{
    // A mark 30 wide between two characters, blanks of 2 on both sides (under
    // four fifths of the mean gap): within 5 columns of its partner's width it
    // stays a box; 10 wide, low and far off its partner's width it joins.
    for (auto [width, kept] : {std::pair{30, true}, std::pair{10, false}}) {
        std::vector<Ink> ink = Characters(0, 3);
        ink.push_back({126, 3, 162, 41});
        ink.push_back({164, 25, 164 + width, 41});
        ink.push_back({166 + width, 3, 202 + width, 41});
        for (const Ink& k : Characters(250 + width, 3))
            ink.push_back(k);
        CharBoxes t = Label(500, 44, ink);
        ASSERT_EQ(t.size(), 9u);
        ocrelle::RefineTextBoxes(t, false);
        EXPECT_EQ(t.size(), kept ? 9u : 8u) << width;
    }
}

TEST(OcrelleTextBoxes, PermitAddressCuts)
{
    // A tail behind a blank over three mean blanks and three mean widths goes.
    std::vector<Ink> ink = Characters(4, 8);
    ink.push_back({4 + 42 * 8 + 200, 3, 4 + 42 * 8 + 236, 41});
    CharBoxes t = Label(700, 44, ink);
    ASSERT_EQ(t.size(), 9u);
    ocrelle::RefinePermitAddressBoxes(t);
    EXPECT_EQ(t.size(), 8u);

    // A first box at column 0, three rows off the line, is a stray mark.
    std::vector<Ink> off = Characters(0, 6);
    off[0].top += 3, off[0].bottom += 3;
    CharBoxes s = Label(300, 48, off);
    ocrelle::RefinePermitAddressBoxes(s);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].Left, 42);

    // The blank after a label in the first half sets no tail apart.
    std::vector<Ink> labelled{{0, 3, 30, 41}, {34, 3, 64, 41}};
    for (const Ink& k : Characters(194, 8))
        labelled.push_back(k);
    CharBoxes l = Label(600, 44, labelled);
    ASSERT_EQ(l.size(), 10u);
    ocrelle::RefinePermitAddressBoxes(l);
    EXPECT_GE(l.size(), 9u);
    EXPECT_EQ(l.back().Left, 194 + 42 * 7);

    CharBoxes none;
    EXPECT_EQ(ocrelle::RefinePermitAddressBoxes(none), 0);
    EXPECT_EQ(ocrelle::RefineTextBoxes(none, false), 0);
}

TEST(OcrelleTextBoxes, IssueLineSplitsWideBoxesButNotTheLastTwo)
{
    // Regular boxes 36 wide; boxes 58 wide (over 1.5 regular) at 2 and at the
    // end: the first is split, the last one is not.
    std::vector<Ink> ink;
    for (const int left : {0, 42, 84, 150, 192, 234, 276, 318})
        ink.push_back({left, 3, left + (left == 84 || left == 318 ? 58 : 36), 41});
    CharBoxes t = Label(420, 44, ink);
    ASSERT_EQ(t.size(), 8u);
    ocrelle::SplitWideIssueBoxes(t);
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[2].Left, 84);
    EXPECT_LT(t[2].Right, 142);
    EXPECT_EQ(t.back().width(), 58);
}

// ---- generated lines ----

// The grid documents, generated once per run and shared by the tests below.
const docgen::Document& Grid(docgen::DocType type, uint32_t seed)
{
    static std::map<std::pair<int, uint32_t>, docgen::Document> made;
    auto [at, fresh] = made.try_emplace({int(type), seed});
    if (fresh)
        at->second = docgen::Generate(docgen::GridOptions(type, seed));
    return at->second;
}

void Load(ocrelle::WorkImage& im, const docgen::Document& d)
{
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(im, layout, d.page);
}

docgen::Box Union(docgen::Box a, const docgen::Box& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

SegRect Around(const docgen::Box& b) { return {b.left - 7, b.top - 7, b.right + 8, b.bottom + 8}; }

// The label printed on the same baseline just before a value line.
const docgen::LineTruth* LabelBefore(const docgen::Truth& t, const docgen::LineTruth& value)
{
    const docgen::LineTruth* label = nullptr;
    for (const auto& l : t.lines)
        if (l.role == "label" && l.box.right < value.box.left && std::abs(l.box.bottom - value.box.bottom) < 12)
            label = &l;
    return label;
}

using Entry = int (*)(ocrelle::RowsView, SegRect, CharBoxes&);

struct Tally {
    int lines = 0, exact = 0, chars = 0, boxed = 0;
    std::string misses;
    void add(bool ok, const std::string& what)
    {
        ++lines;
        exact += ok;
        if (!ok)
            misses += " " + what;
    }
    // Characters that got a box of their own: both edges within 3 columns.
    void count(const CharBoxes& out, const std::vector<docgen::Box>& truth)
    {
        for (const docgen::Box& c : truth) {
            ++chars;
            boxed += std::any_of(out.begin(), out.end(), [&](const ocrelle::ComponentBox& b) {
                return std::abs(b.Left - c.left) <= 3 && std::abs(b.Right - 1 - c.right) <= 3;
            });
        }
    }
};

TEST(OcrelleSegmentText, GeneratedAddressLines)
{
    Tally cards, permits;
    for (uint32_t seed = 1; seed <= 16; ++seed)
        for (auto type : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration, docgen::DocType::DrivePermit}) {
            const docgen::Document& d = Grid(type, seed);
            ocrelle::WorkImage im;
            Load(im, d);
            const bool permit = type == docgen::DocType::DrivePermit;
            const docgen::LineTruth* label = nullptr;
            for (const auto& l : d.truth.lines) {
                if (l.role != "address")
                    continue;
                // The first line takes in the label 住址; the others start
                // at the same column, as the layouts' rectangles do.
                if (!label)
                    label = LabelBefore(d.truth, l);
                ASSERT_NE(label, nullptr);
                docgen::Box box = l.box;
                box.left = label->box.left;
                if (&l == &*std::find_if(d.truth.lines.begin(), d.truth.lines.end(), [](const auto& x) { return x.role == "address"; }))
                    box = Union(label->box, l.box);
                CharBoxes out;
                (permit ? ocrelle::SegmentPermitAddressLine : ocrelle::SegmentTextLine)(ocrelle::grayView(im), Around(box), out);
                // The label 住址 is the reader's to remove; the boxes right of it count.
                std::erase_if(out, [&](const ocrelle::ComponentBox& b) { return b.Right <= label->box.right + 1; });
                const std::string what = std::string(docgen::TypeName(type)) + "/" + std::to_string(seed) + ":"
                                         + std::to_string(out.size()) + "of" + std::to_string(Printed(l).size());
                (permit ? permits : cards).add(OnCharacters(out, Printed(l)), what);
                (permit ? permits : cards).count(out, Printed(l));
            }
        }
    std::printf("address lines exact: cards %d of %d, permits %d of %d; characters boxed: cards %d of %d, permits %d of %d\n",
                cards.exact, cards.lines, permits.exact, permits.lines, cards.boxed, cards.chars, permits.boxed, permits.chars);
    // Parts of 川, 州, 北 ... that stand apart join within an em.
    EXPECT_GE(cards.exact * 10, cards.lines * 9) << cards.exact << " of " << cards.lines << ", missed:" << cards.misses;
    EXPECT_GE(permits.exact * 10, permits.lines * 9) << permits.exact << " of " << permits.lines << ", missed:" << permits.misses;
    EXPECT_GE(cards.boxed * 100, cards.chars * 98);
    EXPECT_GE(permits.boxed * 100, permits.chars * 98);
}

TEST(OcrelleSegmentText, GeneratedIssueLines)
{
    Tally t;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        const docgen::Document& d = Grid(docgen::DocType::FirstGeneration, seed);
        ocrelle::WorkImage im;
        Load(im, d);
        for (const auto& l : d.truth.lines)
            if (l.role == "issue_validity") {
                CharBoxes out;
                EXPECT_EQ(ocrelle::SegmentIssueLine(ocrelle::grayView(im), Around(l.box), out), 1);
                t.add(OnCharacters(out, Printed(l)), std::to_string(seed) + ":" + std::to_string(out.size()));
                t.count(out, Printed(l));
            }
    }
    std::printf("issue lines exact %d of %d; characters boxed %d of %d\n", t.exact, t.lines, t.boxed, t.chars);
    EXPECT_EQ(t.lines, 16);
    // 期 in the Sans face has its parts a column apart; digits pairs stay apart.
    EXPECT_GE(t.boxed * 100, t.chars * 98);
    EXPECT_GE(t.exact * 10, t.lines * 9) << t.exact << " of " << t.lines << ", missed:" << t.misses;
}

// Labelled lines as the readers cut them: the number line from within the
// label's last character (what is left of 号 goes); the name line with the
// sex character found, from the value column the sex line gave, 10 columns
// right of the label. (With the whole 姓名 inside the rectangle the gap
// merge joins label and name; the readers never cut it so.)
TEST(OcrelleSegmentText, LabelledLinesLoseTheirLabels)
{
    Tally names, numbers;
    struct SexFound {
        SexFound() { ocrelle::State().SexCharFound = 1; }
        ~SexFound() { ocrelle::State().SexCharFound = 0; }
    };
    for (uint32_t seed = 1; seed <= 16; ++seed)
        for (auto type : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration}) {
            const docgen::Document& d = Grid(type, seed);
            ocrelle::WorkImage im;
            Load(im, d);
            for (const auto& l : d.truth.lines) {
                const std::string what = std::string(docgen::TypeName(type)) + "/" + std::to_string(seed);
                if (l.role == "name") {
                    const docgen::LineTruth* label = LabelBefore(d.truth, l);
                    ASSERT_NE(label, nullptr);
                    SegRect r = Around(l.box);
                    r.left = label->box.right + 10;
                    CharBoxes out;
                    const SexFound found;
                    ocrelle::SegmentNameLine(ocrelle::grayView(im), r, out);
                    names.add(OnCharacters(out, Printed(l)), what + ":" + std::to_string(out.size()));
                }
                // The first-generation number line prints 编号 and 15 digits as one line.
                if (l.role == "number" && type == docgen::DocType::FirstGeneration) {
                    SegRect r = Around(l.box);
                    r.left = (l.chars[1].box.left + l.chars[1].box.right) / 2;
                    CharBoxes out;
                    ocrelle::SegmentNumberLine(ocrelle::grayView(im), r, out);
                    numbers.add(OnCharacters(out, Printed(l, 2)), what + ":" + std::to_string(out.size()));
                }
            }
        }
    std::printf("labelled lines: names %d of %d, numbers %d of %d\n", names.exact, names.lines, numbers.exact, numbers.lines);
    EXPECT_EQ(numbers.lines, 16);
    EXPECT_EQ(numbers.exact, numbers.lines) << "missed:" << numbers.misses;
    EXPECT_GE(names.exact * 10, names.lines * 9) << names.exact << " of " << names.lines << ", missed:" << names.misses;
}

TEST(OcrelleSegmentText, SingleDigitMonthAndDay)
{
    for (auto type : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration})
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            docgen::Options o = docgen::GridOptions(type, seed);
            o.birthYear = 1985, o.birthMonth = 3, o.birthDay = 7;
            const docgen::Document d = docgen::Generate(o);
            ocrelle::WorkImage im;
            Load(im, d);
            for (const auto& l : d.truth.lines)
                if (l.role == "birth") {
                    ASSERT_EQ(Printed(l).size(), 9u);
                    CharBoxes out;
                    ocrelle::SegmentBirthLine(ocrelle::grayView(im), Around(l.box), out);
                    EXPECT_EQ(out.size(), 9u) << docgen::TypeName(type) << " seed " << seed;
                    EXPECT_TRUE(OnCharacters(out, Printed(l))) << docgen::TypeName(type) << " seed " << seed;
                }
        }
}

} // namespace
