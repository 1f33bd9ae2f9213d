// The second-generation card reader on a hand-placed card: the number after
// its label, the sex from the number, the nation, the birth date from the
// number, and the address walk's digit groups, dashes and units.
#include "codes.h"
#include "newidreader.h"
#include "province.h"
#include "readerfixture.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using namespace ocrelle;

namespace {

class OcrelleNewId : public ::testing::Test {
protected:
    OcrelleNewId() : card(984, 630) {}

    void SetUp() override
    {
        provinces.AddCity(G(u"河北省"), G(u"石家庄市"));
        CardLayout& lay = card.state().Layout;
        lay.NameRect = {200, 60, 560, 100};
        lay.SexNationRect = {200, 130, 560, 170};
        lay.BirthRect = {200, 190, 560, 230};
        lay.AddressLines[0] = {200, 260, 700, 300};
        lay.AddressLineCount = 1;
        lay.NumberRect = {200, 520, 960, 560};
        lay.TextLineCount = 5;
        setNumber(u"110101198003072415");
        sexLine = card.line(u"性别男民族回", 200, 130);
        card.cutter.shortLine = [this](const LayoutRect&, int) { return sexLine; };
        nameLine = card.line(u"张三丰", 300, 60);
        card.cutter.name = [this](const LayoutRect&, int) { return nameLine; };
        birthLine = card.line(u"出生1980年3月7日", 200, 190);
        card.cutter.birth = [this](const LayoutRect& r, int) { return From(birthLine, r); };
        address = card.line(u"河北省石家庄市长安区", 300, 260);
        card.cutter.text = [this](const LayoutRect&, int k) { return k == 0 ? address : CharBoxes{}; };
    }

    void setNumber(const std::u16string& digits)
    {
        numberLine = card.line(u"公民身份号码", 200, 525, 555);
        const CharBoxes d = card.line(digits, 460, 525, 555, 20, 6);
        numberLine.insert(numberLine.end(), d.begin(), d.end());
        useNumberLine();
    }

    // The number line's boxes cut, and their ink on the page: trimming
    // keeps the line, and the digits are found where they are printed.
    void useNumberLine()
    {
        card.cutter.number = [this](const LayoutRect& r, int) { return From(numberLine, r); };
        Page page = FlatPage(984, 630, 200);
        for (const ComponentBox& b : numberLine)
            page.fill(b.Left, b.Top, b.Right - 1, b.Bottom - 1, 30);
        LoadPage(card.state().Image, page);
    }

    // A birth line spaced as printed: narrow digits, the signs where the
    // date-sign zones of the line expect them.
    CharBoxes spacedBirth(const char16_t* year4, const char16_t* month, const char16_t* day)
    {
        CharBoxes b;
        auto put = [&](const char16_t* t, int x, int w) { b.push_back(card.place({{t}, x, w, 190, 220})); };
        put(u"出", 200, 30);
        put(u"生", 236, 30);
        for (int i = 0; i < 4; ++i) {
            const char16_t digit[2] = {year4[i], 0};
            put(digit, 290 + 20 * i, 16);
        }
        put(u"年", 380, 30);
        put(month, 420, 16);
        put(u"月", 450, 30);
        put(day, 560, 16);
        put(u"日", 600, 30);
        return b;
    }

    std::string read(int mask = OCRELLE_FIELD_ALL)
    {
        card.state().ActiveFieldMask = mask;
        ReaderTools t = card.tools();
        ReadNewIdFields(t, card.state(), provinces);
        return "";
    }

    ReaderCard card;
    ProvinceList provinces;
    CharBoxes numberLine, sexLine, nameLine, birthLine, address;
};

TEST_F(OcrelleNewId, FieldsOfACleanCard)
{
    read();
    RecognitionState& s = card.state();
    EXPECT_EQ(LineText(s.NameChars), G(u"张三丰"));
    EXPECT_EQ(LineText(s.LineChars), G(u"男回"));
    EXPECT_EQ(LineText(s.BirthChars), G(u"1980年3月7日"));
    EXPECT_EQ(LineText(s.NumberChars), "110101198003072415");
    EXPECT_EQ(LineText(s.AddressChars[0]), G(u"河北省石家庄市长安区"));
    // The label puts the number's left edge past 码 (box 5 ends at 410);
    // the ink moves it on across the blank to just before the digits (460).
    EXPECT_EQ(s.Layout.NumberRect.Left, 455);
    // The value column: right of the sex label, at least W/12 in.
    EXPECT_EQ(s.Layout.NameRect.Left, 282);
    EXPECT_EQ(s.Layout.AddressLines[0].Left, 282);
    EXPECT_TRUE(s.SexCharFound);
    // The number's first character was taken as a family name only in the name.
    EXPECT_EQ(card.engine.calls.front().rfind("ranged", 0), 0u);
}

TEST_F(OcrelleNewId, SexAndBirthComeFromTheNumber)
{
    // The sex box reads 女, the birth line a wrong day: the number wins.
    sexLine = card.line(u"性别女民族回", 200, 130);
    birthLine = card.line(u"出生1980年3月9日", 200, 190);
    read();
    EXPECT_EQ(LineText(card.state().LineChars), G(u"男回"));
    EXPECT_EQ(LineText(card.state().BirthChars), G(u"1980年3月7日"));
}

TEST_F(OcrelleNewId, SeventeenCharactersKeepTheReadDate)
{
    setNumber(u"11010119800307241");
    birthLine = spacedBirth(u"1981", u"4", u"9");
    read();
    EXPECT_EQ(LineText(card.state().BirthChars), G(u"1981年4月9日"));
    // The number is rewritten to 18 with the date read.
    EXPECT_EQ(LineText(card.state().NumberChars).substr(6, 8), "19810409");
    EXPECT_EQ(card.state().NumberChars.Count, 18);
}

TEST_F(OcrelleNewId, ShortNumberReadsNoDigitOutsideItAndLeavesNoStaleRecords)
{
    // An earlier reading left a full number line behind.
    RecognitionState& s = card.state();
    SetPlainLine(s.NumberChars, u"999999999999999999", 444);
    setNumber(u"1");
    birthLine = spacedBirth(u"1985", u"3", u"7");
    read();
    // One digit: no byte at len - 2, so the sex is 女.
    EXPECT_EQ(s.LineChars.Chars[0].Codes[0], Gb(u'女'));
    ASSERT_EQ(s.NumberChars.Count, 18);
    EXPECT_EQ(LineText(s.NumberChars, 6, 14), "19850307");
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(s.NumberChars.Chars[i].Distances[0], 444) << i;
    // The one digit read is the last of the four moved to the end.
    EXPECT_EQ(s.NumberChars.Chars[17].Codes[0], Gb(u'1'));
    EXPECT_EQ(s.NumberChars.Chars[14].Codes[0], 0);
}

TEST_F(OcrelleNewId, BirthNormalisation)
{
    struct Case {
        BirthDate read, normal;
    };
    const Case cases[] = {
        {{2021, 1, 1}, {1921, 1, 1}}, {{1899, 1, 1}, {1999, 1, 1}}, {{85, 1, 1}, {1985, 1, 1}},
        {{1980, 20, 1}, {1980, 2, 1}}, {{1980, 15, 1}, {1980, 5, 1}}, {{1980, 113, 1}, {1980, 3, 1}},
        {{1980, 100, 1}, {1980, 0, 1}}, {{1980, 1, 45}, {1980, 1, 5}}, {{1980, 1, 132}, {1980, 1, 2}},
        {{1980, 31, 1}, {1980, 1, 1}}, {{1980, 40, 1}, {1980, 4, 1}},
    };
    for (const Case& c : cases) {
        const BirthDate d = NormaliseBirth(c.read);
        EXPECT_EQ(d.year, c.normal.year) << c.read.year;
        EXPECT_EQ(d.month, c.normal.month) << c.read.month;
        EXPECT_EQ(d.day, c.normal.day) << c.read.day;
    }
    EXPECT_EQ(NormaliseBirth({1980, 1, 35}, true).day, 25);
}

TEST_F(OcrelleNewId, NoLabelPlacesTheNumberByTheCardWidth)
{
    numberLine = card.line(u"110101198003072415", 460, 525, 555, 20, 6);
    useNumberLine();
    read(OCRELLE_FIELD_NUMBER);
    // max(W/3, Left + 20 + 2W/10) with the trimmed Left.
    const int left = card.state().Layout.NumberRect.Left;
    EXPECT_GE(left, 984 / 3);
    EXPECT_EQ(LineText(card.state().NumberChars).size(), 18u);
}

TEST_F(OcrelleNewId, AddressDigitGroupsDashesAndUnits)
{
    // 长安区 then 12-3号: the digits narrow, the dash flat.
    address = card.line(u"河北省石家庄市长安区", 300, 260);
    int x = 300 + 10 * 36;
    for (const char16_t* d : {u"1", u"2"}) {
        address.push_back(card.place({{d}, x, 14, 260, 290}));
        x += 20;
    }
    address.push_back(card.place({{u"一"}, x, 14, 272, 278}));
    x += 20;
    address.push_back(card.place({{u"3"}, x, 14, 260, 290}));
    x += 20;
    address.push_back(card.place({{u"号"}, x, 30, 260, 290}));
    read(OCRELLE_FIELD_ADDRESS);
    const RecogCharLine& a = card.state().AddressChars[0];
    EXPECT_EQ(LineText(a), G(u"河北省石家庄市长安区12-3号"));
    EXPECT_LE(a.Chars[12].Distances[0], 150); // the dash
    EXPECT_LE(a.Chars[14].Distances[0], 150); // the unit
}

TEST_F(OcrelleNewId, ShortFirstAddressLineIsDropped)
{
    CardLayout& lay = card.state().Layout;
    lay.AddressLines[1] = {200, 310, 700, 350};
    lay.AddressLineCount = 2;
    const CharBoxes first = card.line(u"河北省", 300, 260);
    const CharBoxes second = card.line(u"河北省石家庄市长安区", 300, 310);
    card.cutter.text = [&](const LayoutRect& r, int) { return r.Top == 260 ? first : second; };
    read(OCRELLE_FIELD_ADDRESS);
    EXPECT_EQ(lay.AddressLineCount, 1);
    EXPECT_EQ(lay.AddressLines[0].Top, 310);
    EXPECT_EQ(LineText(card.state().AddressChars[0]), G(u"河北省石家庄市长安区"));
    EXPECT_EQ(card.state().AddressChars[1].Count, 0);
}

} // namespace

namespace {

TEST_F(OcrelleNewId, TwoNarrowBoxesReadTogetherAsAUnit)
{
    // 长安区 then 1 2 and the two halves of 号; the line goes on below, so
    // the group is tried as digits before a two-box unit.
    CardLayout& lay = card.state().Layout;
    lay.AddressLines[1] = {200, 310, 700, 350};
    lay.AddressLineCount = 2;
    address = card.line(u"河北省石家庄市长安区", 300, 260);
    int x = 300 + 10 * 36;
    for (const char16_t* d : {u"1", u"2"}) {
        address.push_back(card.place({{d}, x, 14, 260, 290}));
        x += 20;
    }
    const int half = x;
    address.push_back(card.place({{u"口"}, half, 13, 260, 290}));
    address.push_back(card.place({{u"丁"}, half + 17, 13, 260, 290}));
    // Alone (one row up) each half is itself; the two-box cell (one column
    // in, one row up) reads 号.
    card.engine.script(half, 259, Cands({u"口"}));
    card.engine.script(half + 1, 259, Cands({u"号"}));
    const CharBoxes below = card.line(u"解放路", 300, 310);
    card.cutter.text = [&](const LayoutRect& r, int) { return r.Top == 260 ? address : below; };
    read(OCRELLE_FIELD_ADDRESS);
    const RecogCharLine& a = card.state().AddressChars[0];
    EXPECT_EQ(LineText(a), G(u"河北省石家庄市长安区12号"));
    EXPECT_LE(a.Chars[12].Distances[0], 150);
    EXPECT_EQ(card.state().AddressCells[0].Cells[12].Left, half + 1);
    EXPECT_EQ(LineText(card.state().AddressChars[1]), G(u"解放路"));
}

} // namespace

namespace {

TEST_F(OcrelleNewId, PlaceNameEndingInTwoHalvesStaysChinese)
{
    // The last address line ends in a character that the cut gave as two
    // narrow halves whose digit readings are plausible: no unit follows, so
    // no house number stands there and the halves are read as one
    // character. Three narrow boxes wider together than a character still
    // end the address as digits.
    const struct {
        const char16_t* head;
        const char16_t* halves[2][2]; // alone: all-class best, digit best
        const char16_t* whole;
        const char16_t* expected;
    } cases[] = {
        {u"河北省石家庄市长安区光", {{u"日", u"6"}, {u"月", u"7"}}, u"明", u"河北省石家庄市长安区光明"},
        {u"河北省石家庄市长安区建", {{u"讠", u"1"}, {u"殳", u"2"}}, u"设", u"河北省石家庄市长安区建设"},
    };
    for (const auto& c : cases) {
        address = card.line(c.head, 300, 260);
        const int half = 300 + 11 * 36;
        address.push_back(card.place({{c.halves[0][0], c.halves[0][1]}, half, 13, 260, 290}));
        address.push_back(card.place({{c.halves[1][0], c.halves[1][1]}, half + 17, 13, 260, 290}));
        // The two halves together, one row up as an address box is read.
        card.engine.script(half, 259, Cands({c.whole}));
        read(OCRELLE_FIELD_ADDRESS);
        EXPECT_EQ(LineText(card.state().AddressChars[0]), G(c.expected));
    }
    // On rows of their own: the scripts above answer near row 259 only.
    address = card.line(u"河北省石家庄市长安区解放路", 300, 310);
    int x = 300 + 13 * 36;
    for (const char16_t* d : {u"1", u"2", u"5"}) {
        address.push_back(card.place({{d}, x, 14, 310, 340}));
        x += 20;
    }
    read(OCRELLE_FIELD_ADDRESS);
    EXPECT_EQ(LineText(card.state().AddressChars[0]), G(u"河北省石家庄市长安区解放路125"));
}

TEST_F(OcrelleNewId, NumberStartsWhereTheCardPrintedItsDigits)
{
    // The label unread (another face) and the digits at 340: the card-width
    // rule alone would start at max(W/3, Left + 20 + 2W/10) = 416, inside
    // the digits, and lose the first three of them.
    numberLine = card.line(u"甲乙丙丁戊己", 100, 525, 555);
    const CharBoxes d = card.line(u"330102195602160966", 340, 525, 555, 20, 6);
    numberLine.insert(numberLine.end(), d.begin(), d.end());
    useNumberLine();
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(LineText(card.state().NumberChars), "330102195602160966");
    EXPECT_LT(card.state().Layout.NumberRect.Left, 340);
    EXPECT_GT(card.state().Layout.NumberRect.Left, 100 + 5 * 36 + 30); // past the label's ink
}

} // namespace
