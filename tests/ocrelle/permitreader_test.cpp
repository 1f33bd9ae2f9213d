// The driving-permit reader on a hand-placed permit: the number after its
// label, the name line with the sex, the address clipped at the photo, and
// the birth date from the number.
#include "codes.h"
#include "permitreader.h"
#include "readerfixture.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using namespace ocrelle;

namespace {

class OcrellePermit : public ::testing::Test {
protected:
    OcrellePermit() : card(1038, 708) {}

    void SetUp() override
    {
        CardLayout& lay = card.state().Layout;
        lay.NumberRect = {100, 95, 700, 130};
        lay.NameRect = {100, 155, 700, 190};
        lay.AddressLines[0] = {100, 215, 700, 250};
        lay.AddressLineCount = 1;
        lay.PhotoRect = {750, 300, 960, 650};
        setNumber(u"证号", u"130102198003072415");
        nameLine = card.line(u"姓名张三", 100, 155);
        sexBox = card.place({{u"男"}, 400, 30, 155, 185});
        card.cutter.shortLine = [this](const LayoutRect& r, int) {
            if (r.Top == 95)
                return numberLabelLine;
            CharBoxes b = From(nameLine, {0, 0, 0, 0});
            b.push_back(sexBox);
            return b;
        };
        card.cutter.name = [this](const LayoutRect& r, int) {
            CharBoxes b;
            for (const auto& x : nameLine)
                if (x.Left >= r.Left && x.Right <= r.Right)
                    b.push_back(x);
            return b;
        };
        address = card.line(u"河北省石家庄市长安区", 100, 215);
        card.cutter.permitAddress = [this](const LayoutRect&, int) { return address; };
    }

    void setNumber(const std::u16string& label, const std::u16string& digits, int gap = 40)
    {
        numberLabelLine = card.line(label, 100, 95);
        const int x0 = 100 + int(label.size()) * 36 + gap;
        digitBoxes = card.line(digits, x0, 95, 125, 20, 6);
        numberLabelLine.insert(numberLabelLine.end(), digitBoxes.begin(), digitBoxes.end());
        card.cutter.permitNumber = [this](const LayoutRect& r, int) { return From(digitBoxes, r); };
    }

    void read(int mask = OCRELLE_FIELD_ALL)
    {
        card.state().ActiveFieldMask = mask;
        ReaderTools t = card.tools();
        ReadDrivePermitFields(t, card.state());
    }

    ReaderCard card;
    CharBoxes numberLabelLine, digitBoxes, nameLine, address;
    ComponentBox sexBox;
};

TEST_F(OcrellePermit, FieldsOfACleanPermit)
{
    read();
    RecognitionState& s = card.state();
    EXPECT_EQ(LineText(s.NumberChars), "130102198003072415");
    EXPECT_EQ(LineText(s.NameChars), G(u"张三"));
    EXPECT_EQ(LineText(s.LineChars), G(u"男"));
    EXPECT_EQ(LineText(s.BirthChars), G(u"1980年3月"));
    EXPECT_EQ(s.BirthCells.Count, 0);
    EXPECT_EQ(LineText(s.AddressChars[0]), G(u"河北省石家庄市长安区"));
    // 证号 at boxes 0 and 1: one box width past the right of 号.
    EXPECT_EQ(s.Layout.NumberRect.Left, 2 * numberLabelLine[1].Right - numberLabelLine[1].Left);
    // 名 at box 1: the name and the first address line start after it.
    EXPECT_EQ(s.Layout.AddressLines[0].Left, nameLine[1].Right + 5);
    // The sex part is the right half of the name rectangle.
    EXPECT_EQ(s.Layout.SexNationRect.Left, (s.Layout.NameRect.Left + s.Layout.NameRect.Right) / 2);
    EXPECT_TRUE(s.Layout.BirthRect == s.Layout.SexNationRect);
}

TEST_F(OcrellePermit, NumberLabelsPlaceTheLeftEdge)
{
    setNumber(u"身份证号", u"130102198003072415");
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(card.state().Layout.NumberRect.Left, numberLabelLine[3].Right + 3);

    // 号 unreadable, 证 read: three pixels past the box after 证.
    setNumber(u"身份证乙", u"130102198003072415");
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(card.state().Layout.NumberRect.Left, numberLabelLine[3].Right + 3);
    EXPECT_EQ(LineText(card.state().NumberChars), "130102198003072415");

    // The digits printed close after 证号: the box width past 号 would fall
    // inside the first digit; the edge stays three pixels before it.
    setNumber(u"证号", u"430102198003072415", 12);
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(card.state().Layout.NumberRect.Left, digitBoxes[0].Left - 3);
    EXPECT_EQ(LineText(card.state().NumberChars), "430102198003072415");
}

TEST_F(OcrellePermit, UnreadLabelPlacesTheNumberAtItsDigits)
{
    // The line found starts past the label: no label character read and no
    // gap among the first boxes. The digits are where the page has them,
    // not at 0.4 W (415), inside them.
    digitBoxes = card.line(u"130102198003072415", 300, 95, 125, 20, 6);
    numberLabelLine = digitBoxes;
    Page page = FlatPage(1038, 708, 200);
    for (const ComponentBox& b : digitBoxes)
        page.fill(b.Left, b.Top, b.Right - 1, b.Bottom - 1, 30);
    LoadPage(card.state().Image, page);
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(card.state().Layout.NumberRect.Left, 297);
    EXPECT_EQ(LineText(card.state().NumberChars), "130102198003072415");
}

// A number read with a character too many or too few for fifteen places has
// no check character to prove a rebuild: it stays as read, its count
// showing the fault, where it used to be cut or padded to fifteen.
TEST_F(OcrellePermit, SixteenCharactersStayAsRead)
{
    for (const char16_t* digits : {u"1301028003072415", u"13010280030724"}) {
        setNumber(u"证号", digits);
        read(OCRELLE_FIELD_NUMBER | OCRELLE_FIELD_BIRTH);
        EXPECT_EQ(LineText(card.state().NumberChars), G(digits));
    }
    setNumber(u"证号", u"130102800307241");
    read(OCRELLE_FIELD_NUMBER | OCRELLE_FIELD_BIRTH);
    EXPECT_EQ(LineText(card.state().NumberChars), "130102800307241");
}

TEST_F(OcrellePermit, DigitFixes)
{
    // The first digit reads 1 with 4 close behind; a 3 with 0 close behind.
    RecogCharResult one = Cands({u"1", u"4"}, 100), three = Cands({u"3", u"0"}, 100);
    one.Distances[1] = 139;
    three.Distances[1] = 149;
    card.engine.script(digitBoxes[0].Left, 95, one);
    card.engine.script(digitBoxes[8].Left, 95, three);
    read(OCRELLE_FIELD_NUMBER);
    const std::string n = LineText(card.state().NumberChars);
    EXPECT_EQ(n[0], '4');
    EXPECT_EQ(n[8], '0');
    // Just too far behind, they stay as read.
    one.Distances[1] = 140;
    three.Distances[1] = 150;
    card.engine.script(digitBoxes[0].Left, 95, one);
    card.engine.script(digitBoxes[8].Left, 95, three);
    read(OCRELLE_FIELD_NUMBER);
    EXPECT_EQ(LineText(card.state().NumberChars).substr(0, 9), "130102193");
}

TEST_F(OcrellePermit, SexFromTheNumberWhenNotRead)
{
    sexBox = card.place({{u"田", u"由", u"甲"}, 400, 30, 155, 185});
    read();
    EXPECT_EQ(LineText(card.state().LineChars), G(u"男")); // 17th digit 1

    setNumber(u"证号", u"130102800307242");
    read();
    EXPECT_EQ(LineText(card.state().LineChars), G(u"女")); // 15th digit 2
    EXPECT_EQ(LineText(card.state().BirthChars), G(u"1980年3月"));
    EXPECT_EQ(card.state().NumberChars.Count, 15);
    EXPECT_EQ(LineText(card.state().NumberChars), "130102800307242");
}

TEST_F(OcrellePermit, NameWithoutLabelMovesTheEdges)
{
    nameLine = card.line(u"张三丰", 160, 155);
    read(OCRELLE_FIELD_NAME);
    const CardLayout& lay = card.state().Layout;
    EXPECT_EQ(lay.AddressLines[0].Left, std::min(100 + 70, nameLine[1].Left - 5));
    EXPECT_GE(lay.NameRect.Left, 160);
}

TEST_F(OcrellePermit, AddressClippedAtThePhotoAndBelowTheCentre)
{
    CardLayout& lay = card.state().Layout;
    lay.PhotoRect = {400, 240, 600, 500};
    address = card.line(u"河北省石家庄市长安区", 100, 215);
    // Box 9 (x 424) reaches from above into the photo; it is clipped.
    address[9].Bottom = 260;
    address[9].Bits.assign(address[9].stride() * std::size_t(address[9].height()), 0);
    read(OCRELLE_FIELD_ADDRESS);
    const RecogCharLine& a = card.state().AddressChars[0];
    ASSERT_EQ(a.Count, 10);
    EXPECT_EQ(card.state().AddressCells[0].Cells[9].Bottom, 238);

    // A box that starts below the photo's top is dropped; a box hanging
    // below the line's centre cuts the rest of the line.
    address = card.line(u"河北省石家庄市长安区", 100, 215);
    address[9] = card.place({{u"区"}, 424, 30, 245, 275});
    address[6] = card.place({{u"市"}, 316, 30, 240, 270});
    read(OCRELLE_FIELD_ADDRESS);
    EXPECT_EQ(LineText(card.state().AddressChars[0]), G(u"河北省石家庄"));
}

TEST(OcrellePermitAuthority, HebeiFirst)
{
    RecogCharLine line;
    SetCandLine(line, {Cands({u"何", u"河"}), Cands({u"比", u"北"}), Cands({u"乙"})});
    FixHebeiAuthority(line);
    EXPECT_EQ(LineText(line), G(u"河北乙"));
    SetCandLine(line, {Cands({u"广"}), Cands({u"东"}), Cands({u"旨", u"省"}), Cands({u"广"}), Cands({u"州"}),
                       Cands({u"币", u"巾", u"市"}), Cands({u"乙", u"市"})});
    FixHebeiAuthority(line);
    EXPECT_EQ(LineText(line), G(u"广东省广州市乙"));
}

} // namespace

namespace {

TEST_F(OcrellePermit, UnitAfterAPoorlyReadBoxSplitsItIntoDigits)
{
    // 长安区, then 1 and 2 touching in one box that reads poorly, then 号.
    address = card.line(u"河北省石家庄市长安区", 100, 215);
    const int x = 100 + 10 * 36;
    RecogCharResult poor = Cands({u"乙"}, 400);
    card.engine.script(x, 215, poor);
    ComponentBox pair = Box(x, 215, x + 30, 245);
    for (int r = 0; r < pair.height(); ++r)
        for (int c = 0; c < pair.width(); ++c)
            if (c != 15)
                pair.set(c, r);
    address.push_back(pair);
    // Each half, read again one row higher, is a digit.
    card.engine.script(x, 214, Cands({u"1"}));
    card.engine.script(x + 15, 214, Cands({u"2"}));
    address.push_back(card.place({{u"号"}, x + 36, 30, 215, 245}));
    read(OCRELLE_FIELD_ADDRESS);
    EXPECT_EQ(LineText(card.state().AddressChars[0]), G(u"河北省石家庄市长安区12号"));
    EXPECT_EQ(card.state().AddressCells[0].Cells[11].Left, x + 15);
}

} // namespace
