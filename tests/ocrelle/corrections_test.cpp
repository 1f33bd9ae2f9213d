// The shared corrections of recognised lines: sex character, nation label and
// name, the date signs and parts, the birth label.
#include "codes.h"
#include "corrections.h"
#include "ocrtest.h"
#include "province.h"
#include "scriptedengine.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using namespace ocrelle;

namespace {

std::string text(const RecogCharLine& line) { return LineText(line); }

ComponentBox boxAt(int left, int right, int top = 10, int bottom = 40)
{
    ComponentBox b;
    b.Left = left, b.Right = right, b.Top = top, b.Bottom = bottom;
    return b;
}

TEST(OcrelleCorrections, SexCharacterIsTheBestRankedMaleOrFemale)
{
    RecogCharLine line;
    SetCandLine(line, {Cands({u"田", u"由", u"女"}), Cands({u"另", u"男"}), Cands({u"女"})});
    int index = 0;
    ASSERT_TRUE(PickSexChar(line, 0, 1, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(line.Chars[1].Codes[0], Gb(u'男'));
    EXPECT_EQ(line.Chars[1].Codes[1], Gb(u'男')); // the others stay
    EXPECT_EQ(line.Chars[0].Codes[0], Gb(u'田'));

    // Neither anywhere: false, line and index untouched.
    SetCandLine(line, {Cands({u"田", u"由"}), Cands({u"另"})});
    const RecogCharLine before = line;
    index = 7;
    EXPECT_FALSE(PickSexChar(line, 0, 1, index));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(text(line), text(before));
    // A range beyond the line reads nothing past it.
    EXPECT_FALSE(PickSexChar(line, 0, 40, index));
}

TEST(OcrelleCorrections, NationLabelSetsTheStart)
{
    struct Case {
        std::vector<RecogCharResult> chars;
        int first, start0, start;
    };
    CharCellLine cells;
    SetCells(cells, 4, 100, 10, 40, 30, 10);
    const Case cases[] = {
        // 民 at 2 gives 4 even past the end of a line of four.
        {{Cands({u"男"}), Cands({u"回"}), Cands({u"氏", u"民"}), Cands({u"汉"})}, 1, 0, 4},
        {{Cands({u"男"}), Cands({u"族"}), Cands({u"回"}), Cands({u"汉"})}, 1, 0, 2},
        // 族 on the last character leaves the start alone.
        {{Cands({u"男"}), Cands({u"回"}), Cands({u"汉"}), Cands({u"旅", u"族"})}, 1, 9, 9},
        // 民 only at rank 5 is not seen; no gap over 15 either.
        {{Cands({u"男"}), Cands({u"回", u"一", u"二", u"三", u"四", u"民"}), Cands({u"汉"}), Cands({u"汉"})}, 1, 3, 3},
    };
    for (const Case& c : cases) {
        RecogCharLine line;
        SetCandLine(line, c.chars);
        int start = c.start0;
        EXPECT_TRUE(FindNationLabel(line, cells, c.first, 3, start));
        EXPECT_EQ(start, c.start) << text(line);
    }
    // Without a label the first gap over 15 places the start.
    RecogCharLine line;
    SetPlainLine(line, u"男回回汉");
    cells.Cells[2].Left += 20, cells.Cells[3].Left += 20;
    int start = 0;
    FindNationLabel(line, cells, 0, 3, start);
    EXPECT_EQ(start, 2);
    cells.Cells[3].Left += 200;
    start = 0;
    FindNationLabel(line, cells, 2, 3, start);
    EXPECT_EQ(start, 2); // a gap of 100 or more names the character before
}

TEST(OcrelleCorrections, AssembleDateFromSignsAndGroups)
{
    struct Case {
        std::u16string text;
        std::vector<int> extraGapAfter; // a wide gap after these characters
        int year, month, day, count;
    };
    const Case cases[] = {
        {u"1975年3月12日", {}, 1975, 3, 12, 10},
        // Four characters too many are cut off.
        {u"1975年3月12日1234", {}, 1975, 3, 12, 10},
        {u"1965年11月2日", {}, 1965, 11, 2, 10},
        // No sign at all: groups by wide gaps.
        {u"19753121", {3, 4}, 1975, 3, -1, 8},
        // Month sign missing: the month runs from after the year sign.
        {u"1980年7乙15日", {5}, 1980, 7, 15, 10},
    };
    for (const Case& c : cases) {
        RecogCharLine line;
        SetPlainLine(line, c.text);
        CharCellLine cells;
        SetCells(cells, line.Count, 100, 10, 40, 20, 5);
        for (int g : c.extraGapAfter)
            for (int i = g + 1; i < cells.Count; ++i)
                cells.Cells[i].Left += 30, cells.Cells[i].Right += 30;
        int year = 0, month = 0, day = -1;
        AssembleDate(line, cells, year, month, day);
        EXPECT_EQ(year, c.year) << text(line);
        EXPECT_EQ(month, c.month) << text(line);
        EXPECT_EQ(day, c.day) << text(line);
        EXPECT_EQ(line.Count, c.count);
        EXPECT_EQ(cells.Count, c.count);
    }
    // One character: nothing is written.
    RecogCharLine one;
    SetPlainLine(one, u"1");
    CharCellLine cells;
    SetCells(cells, 1, 0, 0, 30);
    int y = 5, m = 6, d = 7;
    AssembleDate(one, cells, y, m, d);
    EXPECT_EQ(y * 100 + m * 10 + d, 567);
}

TEST(OcrelleCorrections, YearAndMonthSignsFromTheirCandidates)
{
    RecogCharLine line;
    SetCandLine(line, {Cands({u"1"}), Cands({u"9"}), Cands({u"8"}), Cands({u"0"}), Cands({u"牛", u"午", u"年"}),
                       Cands({u"3"}), Cands({u"尸", u"月"}), Cands({u"2"})});
    int y = 0, m = 0;
    ASSERT_TRUE(FindYearChar(line, y));
    ASSERT_TRUE(FindMonthChar(line, m));
    EXPECT_EQ(y, 4);
    EXPECT_EQ(m, 6);
    EXPECT_EQ(line.Chars[4].Codes[0], Gb(u'年'));
    EXPECT_EQ(line.Chars[6].Codes[0], Gb(u'月'));
    // Too short for a year sign.
    RecogCharLine shortLine;
    SetPlainLine(shortLine, u"80年3月");
    int p = -1;
    EXPECT_FALSE(FindYearChar(shortLine, p));
    EXPECT_FALSE(FindDayChar(shortLine, p));
    EXPECT_EQ(p, -1);
}

TEST(OcrelleCorrections, NationNames)
{
    struct Case {
        std::vector<RecogCharResult> chars;
        const char16_t* nation;
    };
    const Case cases[] = {
        {{Cands({u"男"}), Cands({u"田", u"由"})}, u"汉"},
        {{Cands({u"女"}), Cands({u"目", u"回"})}, u"回"},
        {{Cands({u"男"}), Cands({u"蒙"}), Cands({u"古"})}, u"蒙古"},
        {{Cands({u"男"}), Cands({u"古"}), Cands({u"乙"})}, u"蒙古"},
        {{Cands({u"男"}), Cands({u"俄"}), Cands({u"罗"}), Cands({u"斯"})}, u"俄罗斯"},
        {{Cands({u"男"}), Cands({u"藏"}), Cands({u"乙"})}, u"藏"},
        {{Cands({u"男"}), Cands({u"维"}), Cands({u"吾"}), Cands({u"尔"})}, u"维吾尔"},
        // 克 at 3 of a five-character line, and at 2.
        {{Cands({u"男"}), Cands({u"柯"}), Cands({u"乙"}), Cands({u"克"}), Cands({u"乙"})}, u"柯尔克孜"},
        {{Cands({u"男"}), Cands({u"乙"}), Cands({u"克"}), Cands({u"乙"}), Cands({u"乙"})}, u"乌孜别克"},
        {{Cands({u"男"}), Cands({u"乙"}), Cands({u"克"})}, u"塔吉克"},
        {{Cands({u"男"}), Cands({u"达"}), Cands({u"乙"}), Cands({u"尔"})}, u"达斡尔"},
        // 鄂 passes on to the next character.
        {{Cands({u"男"}), Cands({u"鄂", u"回"}), Cands({u"温"}), Cands({u"克"})}, u"鄂温克"},
        // The long list's names of two characters, both of them needed.
        {{Cands({u"男"}), Cands({u"乞", u"仡"}), Cands({u"佬"})}, u"仡佬"},
        {{Cands({u"女"}), Cands({u"仫"}), Cands({u"姥", u"佬"})}, u"仫佬"},
        {{Cands({u"女"}), Cands({u"珞"}), Cands({u"巴"})}, u"珞巴"},
        {{Cands({u"男"}), Cands({u"仫"}), Cands({u"乙"})}, u"汉"},
    };
    for (const Case& c : cases) {
        RecogCharLine line;
        SetCandLine(line, c.chars);
        EXPECT_EQ(MatchNationName(line), G(c.nation)) << text(line);
    }
}

TEST(OcrelleCorrections, NationListsMatchWholeCharactersOnly)
{
    // The two bytes across 蒙 and 古 form a character of their own; found
    // byte-wise in the list it would name a nation.
    const std::string mg = G(u"蒙古");
    const uint16_t across = uint16_t(uint8_t(mg[1]) | uint8_t(mg[2]) << 8);
    ASSERT_EQ(TwoCharNations().find(CodeText(across)), 2u);
    ASSERT_NE(FindGbk(TwoCharNations(), CodeText(across)), 2u);
    RecogCharLine line;
    RecogCharResult c = Cands({u"乙"});
    c.Codes[0] = across;
    SetCandLine(line, {Cands({u"男"}), c, Cands({u"乙"})});
    EXPECT_EQ(MatchNationName(line), G(u"汉"));
    // Digits and empty slots name nothing.
    RecogCharResult digit{};
    digit.Codes[0] = '1';
    SetCandLine(line, {Cands({u"男"}), digit});
    EXPECT_EQ(MatchNationName(line), G(u"汉"));
}

TEST(OcrelleCorrections, NationWordAtPositions)
{
    const std::string& two = TwoCharNations();
    EXPECT_EQ(NationWordAt(two, 1), G(u"蒙古"));
    EXPECT_EQ(NationWordAt(two, 3), G(u"蒙古"));
    const std::size_t p = FindGbk(two, G(u"罗"));
    EXPECT_EQ(NationWordAt(two, int(p)), G(u"俄罗斯"));
    EXPECT_EQ(NationWordAt(two, -1), "");
    EXPECT_EQ(NationWordAt(two, int(two.size())), "");
    EXPECT_EQ(NationWordAt(LongNations(), 0), "");
}

struct BirthLine {
    RecogCharLine line;
    CharCellLine cells;
    CharBoxes boxes;
};

// Characters side by side from x0, 30 wide with 6 between, and a gap
// of extra after character gapAfter.
BirthLine birthLine(const std::vector<RecogCharResult>& chars, int x0 = 100, int gapAfter = -1, int extra = 0)
{
    BirthLine b;
    SetCandLine(b.line, chars);
    SetCells(b.cells, b.line.Count, x0, 10, 40, 30, 6);
    for (int i = gapAfter + 1; gapAfter >= 0 && i < b.cells.Count; ++i)
        b.cells.Cells[i].Left += extra, b.cells.Cells[i].Right += extra;
    for (int i = 0; i < b.cells.Count; ++i)
        b.boxes.push_back(boxAt(b.cells.Cells[i].Left, b.cells.Cells[i].Right));
    return b;
}

std::vector<RecogCharResult> plain(const std::u16string& t)
{
    RecogCharLine l;
    SetPlainLine(l, t);
    return std::vector<RecogCharResult>(l.Chars, l.Chars + l.Count);
}

TEST(OcrelleCorrections, BirthLabelRemoval)
{
    struct Case {
        std::u16string text;
        int gapAfter, extra;
        const char16_t* left;
        bool flag;
    };
    const Case cases[] = {
        // 出生 then a gap: the label goes, the date stays.
        {u"出生1975年3月12日", 1, 20, u"1975年3月12日", true},
        // 出 without 生: cut after the gap, the last character kept.
        {u"出乙1975", 1, 20, u"1975", false},
        // No label: leading marks left of the value column go.
        {u"乙1975年3月", -1, 0, u"1975年3月", true},
    };
    for (const Case& c : cases) {
        BirthLine b = birthLine(plain(c.text), 100, c.gapAfter, c.extra);
        const bool flag = StripBirthLabel(b.line, b.cells, 1000, 100, 60, &b.boxes);
        EXPECT_EQ(flag, c.flag) << G(c.text.c_str());
        EXPECT_EQ(text(b.line), G(c.left));
        ASSERT_EQ(int(b.boxes.size()), b.line.Count);
        EXPECT_EQ(b.cells.Count, b.line.Count);
        for (int i = 0; i < b.line.Count; ++i)
            EXPECT_EQ(b.boxes[std::size_t(i)].Left, b.cells.Cells[i].Left);
        // The freed tail holds nothing.
        EXPECT_EQ(b.line.Chars[b.line.Count].Codes[0], 0);
    }
}

TEST(OcrelleCorrections, DateSignsAreInsertedByEachCharactersOwnBox)
{
    // A label of two characters, then 1975年3月12日 spread over the line.
    std::vector<RecogCharResult> chars = plain(u"出生1975年3月12日");
    BirthLine b = birthLine(chars, 100, 1, 20);
    // Place 年 (index 6) between 12% and 35% of W = 300 from 100, 月 (8)
    // within 20%-50%, 日 (11) beyond 40%.
    ScriptedEngine engine;
    for (int i = 0; i < b.cells.Count; ++i) {
        RecogCharResult a = chars[std::size_t(i)];
        a.Codes[1] = '1';
        a.Distances[1] = 300;
        engine.script(b.cells.Cells[i].Left, a);
    }
    ASSERT_TRUE(StripBirthLabel(b.line, b.cells, 1000, 100, 60, &b.boxes));
    ASSERT_EQ(text(b.line), G(u"1975年3月12日"));
    // With W = 1000 from 100: 年 box needs Left > 220 and Right < 450.
    InsertDateSigns(engine, b.line, b.cells, b.boxes, 1000, 100, true);
    for (int i = 0; i < b.line.Count; ++i) {
        // The character's own cell, where its box came from.
        const CharCellImage& own = b.cells.Cells[i];
        const bool year = own.Left > 220 && own.Right < 450;
        const RecogCharResult& c = b.line.Chars[i];
        bool hasYear = false;
        for (uint16_t code : c.Codes)
            hasYear = hasYear || code == Gb(u'年');
        EXPECT_EQ(hasYear, year) << i;
        // Candidates are the digits, with signs inserted by distance.
        for (int k = 1; k < 10; ++k)
            EXPECT_LE(c.Distances[k - 1], c.Distances[k]) << i;
    }
    // The 年 character (its box far enough right) has 年 first again.
    EXPECT_EQ(b.line.Chars[4].Codes[0], Gb(u'年'));
    EXPECT_EQ(b.line.Chars[0].Codes[0], Gb(u'1'));
}

TEST(OcrelleCorrections, InsertCandidateKeepsTiesBefore)
{
    RecogCharResult r = Cands({u"1", u"2", u"3"}, 100); // 100, 150, 200
    InsertCandidate(r, Gb(u'年'), 150);
    EXPECT_EQ(r.Codes[2], Gb(u'年'));
    EXPECT_EQ(r.Codes[1], Gb(u'2'));
    EXPECT_EQ(r.Codes[3], Gb(u'3'));
    RecogCharResult full = Cands({u"1"}, 100);
    InsertCandidate(full, Gb(u'年'), 5000); // nothing greater: no insertion
    for (uint16_t c : full.Codes)
        EXPECT_NE(c, Gb(u'年'));
}

} // namespace
