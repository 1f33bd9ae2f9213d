// The issue line of the first-generation card: the line box trimmed to its
// ink, the date signs placed, the date and term rewritten.
#include "codes.h"
#include "issueline.h"
#include "ocrtest.h"
#include "scriptedengine.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using namespace ocrelle;

namespace {

TEST(OcrelleIssueLine, TrimLineBox)
{
    Page page = FlatPage(400, 60, 240);
    WorkImage image;
    LoadPage(image, page);
    LayoutRect flat{10, 10, 390, 50};
    TrimLineBox(grayView(image), flat);
    EXPECT_EQ(flat.Left, 0);
    EXPECT_EQ(flat.Right, 0);

    // Ink from x 150 to 250 in a wide box: both edges come in.
    page.fill(150, 15, 250, 45, 20);
    LoadPage(image, page);
    LayoutRect line{10, 10, 390, 50};
    TrimLineBox(grayView(image), line);
    EXPECT_GT(line.Left, 10);
    EXPECT_LE(line.Left, 150);
    EXPECT_LT(line.Right, 390);
    EXPECT_GE(line.Right, 250);
}

struct ValidityCase {
    std::u16string read;
    int birth;
    int year, month, day;
    const char16_t* term;
};

TEST(OcrelleIssueLine, ValidityPeriodRewrite)
{
    const ValidityCase cases[] = {
        {u"98年05月12日签发有效期限20年", 1960, 1998, 5, 12, u"20年"},
        {u"9年5月12日签发有效期限20年", 1960, 1976, 5, 12, u"20年"},
        {u"1998年15月45日签发有效期限长期", 1960, 1998, 1, 4, u"长期"},
        {u"1998年月日签发有效期限", 1968, 1998, 10, 10, u"20年"},
        {u"1998年0月9日签发有效期限3个月", 0, 1998, 10, 9, u"3个月"},
        {u"1998年5月12日签发有效期限10年", 1960, 1998, 5, 12, u"10年"},
        // Later than the current year: lowered to it.
        {u"2030年1月1日签发有效期限10年", 1990, 2005, 1, 1, u"10年"},
        // Unreadable: still a full line, its year between birth + 16 and now.
        {u"", 1950, 2000, 10, 10, u"长期"},
    };
    for (const ValidityCase& c : cases) {
        RecogCharLine line;
        SetPlainLine(line, c.read);
        int year = c.birth, month = 0, day = 0;
        std::string term;
        ReadValidityPeriod(line, year, month, day, term, 2005);
        EXPECT_EQ(year, c.year) << G(c.read.c_str());
        EXPECT_EQ(month, c.month) << G(c.read.c_str());
        EXPECT_EQ(day, c.day) << G(c.read.c_str());
        EXPECT_EQ(term, G(c.term)) << G(c.read.c_str());
    }
    RecogCharLine line;
    SetPlainLine(line, u"1998年05月12日签发有效期限20年");
    int year = 1960, month = 0, day = 0;
    std::string term;
    ReadValidityPeriod(line, year, month, day, term, 2005);
    EXPECT_EQ(LineText(line), G(u"1998年5月12日签发有效期限20年"));
    EXPECT_EQ(line.Count, 19);
}

TEST(OcrelleIssueLine, RewriteNeverExposesOlderRecords)
{
    RecogCharLine line;
    SetPlainLine(line, u"98年5月1日乙乙乙乙乙乙乙乙乙乙乙乙乙乙", 555);
    line.Count = 8;
    int year = 1960, month = 0, day = 0;
    std::string term;
    ReadValidityPeriod(line, year, month, day, term, 2005);
    ASSERT_EQ(line.Count, 18); // 1998年5月1日签发有效期限20年
    for (int i = 8; i < line.Count; ++i) {
        EXPECT_EQ(line.Chars[i].Distances[0], 0) << i;
        EXPECT_EQ(line.Chars[i].Codes[1], 0) << i;
    }
    EXPECT_EQ(line.Chars[3].Distances[0], 555); // the records read keep their bytes
}

// An issue line as the engine saw it: one cell per character, 20 wide with
// gaps of 6, the breaks given wider.
struct IssueLine {
    RecogCharLine line;
    CharCellLine cells;
    ScriptedEngine engine;
};

void build(IssueLine& l, const std::vector<RecogCharResult>& chars, const std::vector<int>& breaksAfter)
{
    SetCandLine(l.line, chars);
    SetCells(l.cells, l.line.Count, 100, 10, 40, 20, 6);
    for (int b : breaksAfter)
        for (int i = b + 1; i < l.cells.Count; ++i)
            l.cells.Cells[i].Left += 30, l.cells.Cells[i].Right += 30;
    for (int i = 0; i < l.line.Count; ++i)
        l.engine.script(l.cells.Cells[i].Left, l.line.Chars[i]);
}

std::vector<RecogCharResult> plain(const std::u16string& t)
{
    RecogCharLine l;
    SetPlainLine(l, t);
    return std::vector<RecogCharResult>(l.Chars, l.Chars + l.Count);
}

int signAt(const RecogCharLine& line, char16_t sign)
{
    for (int i = 0; i < line.Count; ++i)
        if (line.Chars[i].Codes[0] == Gb(sign))
            return i;
    return -1;
}

TEST(OcrelleIssueLine, SignsPlacedFromCandidatesAndGeometry)
{
    struct Case {
        std::vector<RecogCharResult> chars;
        std::vector<int> breaks;
        int y, m, d;
    };
    std::vector<RecogCharResult> misread = plain(u"1998乙5乙12乙签发有效期限20年");
    std::vector<RecogCharResult> noMonth = plain(u"1998年5乙12日签发有效期限20年");
    std::vector<RecogCharResult> candidates = plain(u"1998乙05乙12乙签发有效期限20年");
    candidates[4] = Cands({u"午", u"牛", u"年"});
    candidates[7] = Cands({u"丹", u"月"});
    candidates[10] = Cands({u"目", u"日"});
    const Case cases[] = {
        {plain(u"1998年05月12日签发有效期限20年"), {}, 4, 7, 10},
        {candidates, {}, 4, 7, 10},
        // No sign read at all: the breaks after the year and month place them.
        {misread, {3, 5, 8}, 4, 6, 9},
        // Day known, month not: the break after the month digit places it.
        {noMonth, {3, 5}, 4, 6, 9},
    };
    for (const Case& c : cases) {
        IssueLine l;
        build(l, c.chars, c.breaks);
        PlaceIssueSigns(l.engine, l.line, l.cells);
        EXPECT_EQ(signAt(l.line, u'年'), c.y) << LineText(l.line);
        EXPECT_EQ(signAt(l.line, u'月'), c.m) << LineText(l.line);
        EXPECT_EQ(signAt(l.line, u'日'), c.d) << LineText(l.line);
        // The date digits were read again as digits; the tail kept its
        // all-class candidates.
        for (int i = 0; i < c.y; ++i)
            EXPECT_TRUE(IsDigitCode(l.line.Chars[i].Codes[0])) << i;
        EXPECT_EQ(l.line.Chars[c.d + 1].Codes[0], Gb(u'签'));
    }
}

TEST(OcrelleIssueLine, WalksStopAtTheLastCharacter)
{
    // A short run of joined digits, and cells left behind past the line that
    // would continue the run.
    IssueLine l;
    build(l, plain(u"1998乙乙乙乙乙乙乙"), {});
    l.line.Count = l.cells.Count = 4;
    PlaceIssueSigns(l.engine, l.line, l.cells);
    EXPECT_EQ(signAt(l.line, u'年'), -1);
    EXPECT_EQ(l.line.Chars[4].Codes[0], Gb(u'乙')); // nothing placed past the end
    EXPECT_EQ(LineText(l.line), "1998");
    // Every character of the line was read again as a digit, none beyond.
    int digitCalls = 0;
    for (const std::string& call : l.engine.calls)
        digitCalls += call.rfind("ranged4399-4408@", 0) == 0;
    EXPECT_EQ(digitCalls, 4);
}

} // namespace
