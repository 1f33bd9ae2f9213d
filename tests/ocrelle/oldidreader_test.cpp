// The first-generation card reader on a hand-placed card: where the number
// starts, the sex from the number, the birth date checked against it, the
// address label and fragments, and the issue line.
#include "codes.h"
#include "issueline.h"
#include "oldidreader.h"
#include "province.h"
#include "readerfixture.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using namespace ocrelle;

namespace {

// The cutter hooks return member lines at the moment they are called, so a test only replaces a
// member before read(). Being cut and being placed are separate: a character placed on the card
// but not added to a line is never handed out, which lets a test say what two joined fragments
// look like.
class OcrelleOldId : public ::testing::Test {
protected:
    OcrelleOldId() : card(1020, 724) {}

    void SetUp() override
    {
        provinces.AddCity(G(u"河北省"), G(u"石家庄市"));
        CardLayout& lay = card.state().Layout;
        lay.NameRect = {420, 60, 900, 100};
        lay.SexNationRect = {300, 130, 900, 170};
        lay.BirthRect = {300, 190, 900, 230};
        lay.AddressLines[0] = {300, 250, 900, 290};
        lay.AddressLines[1] = {300, 310, 900, 350};
        // Both rectangles are set, but only the first counts until a test raises this to 2.
        lay.AddressLineCount = 1;
        lay.IssueValidityRect = {300, 500, 900, 540};
        lay.NumberRect = {300, 600, 900, 640};
        lay.TextLineCount = 7;
        Page page = FlatPage(1020, 724, 200);
        // Stripes 7 pixels wide and 31 high give the number line real ink for TrimLineBox in the
        // fixed-step test.
        for (int x = 300; x < 800; x += 13)
            page.fill(x, 605, x + 6, 635, 30);
        LoadPage(card.state().Image, page);

        setNumber(u"编号", u"130102650312241");
        sexLine = card.line(u"性别男民族汉", 300, 130);
        // One hook serves two lines, told apart by height: the number line sits at 600, the sex
        // line at 130.
        card.cutter.shortLine = [this](const LayoutRect& r, int) { return r.Top >= 590 ? numberLine : sexLine; };
        nameLine = card.line(u"张三", 420, 60);
        card.cutter.name = [this](const LayoutRect&, int) { return nameLine; };
        birthLine = spacedBirth(u"1965", u"3", u"12");
        card.cutter.birth = [this](const LayoutRect&, int) { return birthLine; };
        address = card.line(u"住址河北省石家庄市长安区", 300, 250);
        card.cutter.text = [this](const LayoutRect& r, int) { return r.Top == 250 ? address : r.Top == 310 ? second : CharBoxes{}; };
        issue = card.line(u"1998年05月12日签发有效期限20年", 300, 500);
        card.cutter.issue = [this](const LayoutRect&, int) { return issue; };
    }

    void setNumber(const std::u16string& label, const std::u16string& digits)
    {
        numberLine = card.line(label, 300, 605, 635);
        const CharBoxes d = card.line(digits, 400, 605, 635, 20, 6);
        numberLine.insert(numberLine.end(), d.begin(), d.end());
        card.cutter.number = [this](const LayoutRect& r, int) { return From(numberLine, r); };
    }

    // 出生 then the date, the signs where the line's sign zones expect them.
    CharBoxes spacedBirth(const char16_t* year4, const char16_t* month, const char16_t* day)
    {
        CharBoxes b;
        auto put = [&](const char16_t* t, int x, int w) { b.push_back(card.place({{t}, x, w, 190, 220})); };
        put(u"出", 300, 30);
        put(u"生", 336, 30);
        for (int i = 0; i < 4; ++i) {
            const char16_t digit[2] = {year4[i], 0};
            put(digit, 420 + 20 * i, 16);
        }
        put(u"年", 510, 30);
        for (int i = 0; month[i]; ++i) {
            const char16_t digit[2] = {month[i], 0};
            // The month is set flush right before 月: one digit stands at 560, two at 540 and 560.
            // Day digits run rightwards from 640 instead.
            put(digit, 560 - 20 * (int(std::u16string(month).size()) - 1 - i), 16);
        }
        put(u"月", 590, 30);
        for (int i = 0; day[i]; ++i) {
            const char16_t digit[2] = {day[i], 0};
            put(digit, 640 + 20 * i, 16);
        }
        put(u"日", 720, 30);
        return b;
    }

    // The state is not reset here, so a second read in one test starts from rectangles the first
    // one moved.
    void read(int mask = OCRELLE_FIELD_ALL)
    {
        card.state().ActiveFieldMask = mask;
        ReaderTools t = card.tools();
        ReadOldIdFields(t, card.state(), provinces);
    }

    ReaderCard card;
    ProvinceList provinces;
    CharBoxes numberLine, sexLine, nameLine, birthLine, address, second, issue;
};

// Labels are dropped from the value lines, and the issue month loses its leading zero: 05月 comes
// out as 5月.
TEST_F(OcrelleOldId, FieldsOfACleanCard)
{
    read();
    RecognitionState& s = card.state();
    EXPECT_EQ(LineText(s.NameChars), G(u"张三"));
    EXPECT_EQ(LineText(s.LineChars), G(u"男汉"));
    EXPECT_EQ(LineText(s.BirthChars), G(u"1965年3月12日"));
    EXPECT_EQ(LineText(s.NumberChars), "130102650312241");
    EXPECT_EQ(LineText(s.AddressChars[0]), G(u"河北省石家庄市长安区"));
    EXPECT_EQ(LineText(s.ValidityChars), G(u"1998年5月12日签发有效期限20年"));
    // Between 号 and the first digit.
    EXPECT_EQ(s.Layout.NumberRect.Left, (336 + 30 + 400) / 2);
    // The value column moved the name and the birth line's end.
    EXPECT_EQ(s.Layout.NameRect.Left, 385 + 10);
    // 0.58 of 1020 is 591.6, so the edge lands on 976, past the 900 it was set up with.
    EXPECT_EQ(s.Layout.BirthRect.Right, int(385 + 0.58f * 1020));
}

TEST_F(OcrelleOldId, NumberWithoutLabelOrDigitStartsAFixedStepIn)
{
    setNumber(u"乙乙乙乙乙乙乙乙乙乙", u"130102650312241");
    // Trimmed on a copy and before the read, because the read moves the left edge in the state.
    LayoutRect trimmed = card.state().Layout.NumberRect;
    TrimLineBox(grayView(card.state().Image), trimmed);
    read(OCRELLE_FIELD_NUMBER);
    // 1020 / 13 is 78 in whole numbers, so the number starts 83 pixels right of the trimmed edge.
    EXPECT_EQ(card.state().Layout.NumberRect.Left, trimmed.Left + 1020 / 13 + 5);
}

TEST_F(OcrelleOldId, SexFromTheNumber)
{
    struct Case {
        const char16_t* number;
        const char16_t* sex;
    };
    // The digit that tells the sex is the last of 15 or the 17th of 18, odd for male: 3 gives 男, 4
    // gives 女.
    const Case cases[] = {{u"130102650312243", u"男"}, {u"130102196503122246", u"女"}, {u"130102650312244", u"女"}};
    for (const Case& c : cases) {
        // 田 is neither sex, so the number has to supply one; SexCharFound stays false even though
        // the character is filled in.
        sexLine = card.line(u"性别田民族汉", 300, 130);
        setNumber(u"编号", c.number);
        read();
        EXPECT_EQ(LineText(card.state().LineChars), G(c.sex) + G(u"汉")) << G(c.number);
        EXPECT_FALSE(card.state().SexCharFound);
    }
}

TEST_F(OcrelleOldId, BirthCheckedAgainstTheNumber)
{
    struct Case {
        const char16_t *year, *month, *day, *number, *birth;
    };
    // Digits 7 to 12 of a 15-digit number are year, month and day, and they win over the print:
    // 760312 turns 1975 into 1976. With sixteen characters the number only fills a gap: the unread
    // month 乙 becomes 4 from 760412, while the year stays 1975. In the last two rows the month is
    // mended from its own digits, 31 to 1 and 40 to 4, though the number says 03.
    const Case cases[] = {
        {u"1975", u"3", u"12", u"130102750312241", u"1975年3月12日"},
        {u"1975", u"3", u"12", u"130102760312241", u"1976年3月12日"},
        // Sixteen characters: nothing changes but what was not read.
        {u"1975", u"3", u"12", u"1301027603122411", u"1975年3月12日"},
        {u"1975", u"乙", u"12", u"1301027604122411", u"1975年4月12日"},
        {u"2025", u"3", u"12", u"1301022503122411", u"1925年3月12日"},
        {u"1975", u"31", u"12", u"1301027603122411", u"1975年1月12日"},
        {u"1975", u"40", u"12", u"1301027603122411", u"1975年4月12日"},
    };
    for (const Case& c : cases) {
        birthLine = spacedBirth(c.year, c.month, c.day);
        setNumber(u"编号", c.number);
        read();
        EXPECT_EQ(LineText(card.state().BirthChars), G(c.birth)) << G(c.number);
    }
}

TEST_F(OcrelleOldId, AddressFragmentsDashesAndUnits)
{
    // 长安区 then 1 2 (narrow), a flat dash, 3, and 号 cut in two halves.
    // No label: the value starts in the value column.
    address = card.line(u"河北省石家庄市长安区", 420, 250);
    int x = 420 + 10 * 36;
    auto put = [&](const char16_t* t, int w, int top, int bottom) {
        address.push_back(card.place({{t}, x, w, top, bottom}));
        x += w + 6;
    };
    put(u"1", 14, 250, 280);
    put(u"2", 14, 250, 280);
    put(u"一", 14, 262, 268);
    put(u"3", 14, 250, 280);
    // Kept before put moves x on. The halves cover 13 + 6 + 13 pixels, the same 32 as the whole 号
    // placed below.
    const int haoLeft = x;
    put(u"口", 13, 250, 280);
    put(u"丁", 13, 250, 280);
    // The two halves read together as 号.
    card.place({{u"号"}, haoLeft, 32, 250, 280});
    read(OCRELLE_FIELD_ADDRESS);
    const RecogCharLine& a = card.state().AddressChars[0];
    EXPECT_EQ(LineText(a), G(u"河北省石家庄市长安区12-3号"));
    // Index 12 is the dash, after ten characters and two digits: the flat 一 has to come out with a
    // distance of at most 150.
    EXPECT_LE(a.Chars[12].Distances[0], 150);
    // Joining two halves removes a character, so the cells have to shrink with the text.
    EXPECT_EQ(card.state().AddressCells[0].Count, a.Count);
}

TEST_F(OcrelleOldId, ShortFirstLineDroppedAndWideBoxSplit)
{
    CardLayout& lay = card.state().Layout;
    lay.AddressLineCount = 2;
    // Without its label this line has just two characters, so it is dropped and the second line
    // moves up to index 0.
    address = card.line(u"住址河北", 300, 250);
    second = card.line(u"河北省石家庄市", 420, 310);
    // One box spanning two characters.
    ComponentBox wide = card.place({{u"长"}, 420 + 7 * 36, 66, 310, 340});
    // Column 33 is the one blank column in the 66-pixel box, so the cut belongs there; 安 is placed
    // from that column on.
    for (int r = 0; r < wide.height(); ++r)
        for (int c = 0; c < wide.width(); ++c)
            if (c != 33)
                wide.set(c, r); // ink with a blank column between the two
    second.push_back(wide);
    card.place({{u"安"}, 420 + 7 * 36 + 33, 33, 310, 340});
    read(OCRELLE_FIELD_ADDRESS);
    EXPECT_EQ(lay.AddressLineCount, 1);
    const RecogCharLine& a = card.state().AddressChars[0];
    // Seven characters from the line and two from the split; asserted because cells 7 and 8 are
    // read below.
    ASSERT_EQ(a.Count, 9);
    EXPECT_EQ(LineText(a), G(u"河北省石家庄市长安"));
    // Both parts of the split box were read.
    EXPECT_EQ(card.state().AddressCells[0].Cells[8].Left - card.state().AddressCells[0].Cells[7].Left, 33);
}

} // namespace

namespace {

// No whole 号 is placed here. The engine is scripted by position instead, so the joined reading
// exists only for a crop that starts at 821, 249.
TEST_F(OcrelleOldId, PairRuleReadsTwoFragmentsAsAUnit)
{
    CardLayout& lay = card.state().Layout;
    lay.AddressLineCount = 2;
    address = card.line(u"河北省石家庄市长安区", 420, 250);
    int x = 420 + 10 * 36;
    for (const char16_t* d : {u"1", u"2"}) {
        address.push_back(card.place({{d}, x, 14, 250, 280}));
        x += 20;
    }
    const int half = x;
    address.push_back(card.place({{u"口"}, half, 13, 250, 280}));
    address.push_back(card.place({{u"丁"}, half + 17, 13, 250, 280}));
    // Alone each half is itself; tried as one (one column in, one row up)
    // they read 号.
    card.engine.script(half, 249, Cands({u"口"}));
    card.engine.script(half + 1, 249, Cands({u"号"}));
    second = card.line(u"解放路", 420, 310);
    read(OCRELLE_FIELD_ADDRESS);
    const RecogCharLine& a = card.state().AddressChars[0];
    EXPECT_EQ(LineText(a), G(u"河北省石家庄市长安区12号"));
    EXPECT_LE(a.Chars[12].Distances[0], 150);
    // The cell that is kept is the shifted crop, not the left half's own box.
    EXPECT_EQ(card.state().AddressCells[0].Cells[12].Left, half + 1);
}

} // namespace
