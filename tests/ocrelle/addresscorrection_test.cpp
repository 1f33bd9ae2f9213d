// The head of a first address line corrected against a small province list
// that the test writes itself.
#include "addresscorrection.h"
#include "codes.h"
#include "docgen.h"
#include "gbk.h"
#include "ocrtest.h"
#include "scriptedengine.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <set>

using namespace ocrtest;
using namespace ocrelle;

namespace {

class OcrelleAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = G(u"北京市\r\n天津市\r\n河北省\r\n石家庄市\r\n正定县\r\n山西省\r\n太原市\r\n");
        ASSERT_TRUE(list.LoadProvinceList(
            dir.write(QStringLiteral("ProvName.txt"), QByteArray::fromStdString(file)).toStdString()));
    }
    std::string corrected(const std::u16string& text)
    {
        SetPlainLine(line, text);
        CorrectAddress(list, line);
        return LineText(line);
    }
    testsupport::TempDir dir;
    ProvinceList list;
    RecogCharLine line;
};

TEST_F(OcrelleAddress, HeadsAgainstTheList)
{
    struct Case {
        const char16_t* read;
        const char16_t* corrected;
    };
    const Case cases[] = {
        // Found in the list as it stands.
        {u"河北省石家庄市长安区", u"河北省石家庄市长安区"},
        {u"北京市东城区", u"北京市东城区"},
        {u"河北省正定市城关镇", u"河北省正定市城关镇"},
        // One character off: above 0.8 and alone, the tie choice applies it.
        {u"河北省石家庒市长安区", u"河北省石家庄市长安区"},
        // A longer head pushes the rest right, a shorter one pulls it left.
        {u"河北石家庄市长安区", u"河北省石家庄市长安区"},
        {u"河北省石家庄庄市长安区", u"河北省石家庄市长安区"},
        // A head of at most four characters overwrites in place.
        {u"北京东城区", u"北京市城区"},
        // Nothing near enough: left as read.
        {u"广东省广州市天河区", u"广东省广州市天河区"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corrected(c.read), G(c.corrected)) << G(c.read);
}

TEST_F(OcrelleAddress, SignsAmongTheCandidatesAreCopied)
{
    SetCandLine(line, {Cands({u"河"}), Cands({u"北"}), Cands({u"旨", u"首", u"省"}), Cands({u"石"}), Cands({u"家"}),
                       Cands({u"庄"}), Cands({u"币", u"市"}), Cands({u"长"})});
    CorrectAddress(list, line);
    EXPECT_EQ(LineText(line), G(u"河北省石家庄市长"));
}

TEST_F(OcrelleAddress, EmptyLineStaysEmpty)
{
    line = RecogCharLine{};
    CorrectAddress(list, line);
    EXPECT_EQ(line.Count, 0);
    EXPECT_EQ(line.Chars[0].Codes[0], 0);
}

TEST_F(OcrelleAddress, ShortLineKeepsTheWholeCorrectedHead)
{
    // The default city end lies past the line; the head still comes whole.
    EXPECT_EQ(corrected(u"河北省石家"), G(u"河北省石家庄市"));
    EXPECT_EQ(line.Count, 7);
    // The characters the head added are fresh records, not what an earlier
    // line left in those slots.
    SetPlainLine(line, u"河北省石家乙乙乙乙乙", 777);
    line.Count = 5;
    CorrectAddress(list, line);
    ASSERT_EQ(line.Count, 7);
    for (int i = 5; i < 7; ++i) {
        EXPECT_EQ(line.Chars[i].Distances[0], 0) << i;
        EXPECT_EQ(line.Chars[i].Codes[1], 0) << i;
    }
    EXPECT_EQ(line.Chars[7].Codes[0], 0);
}

TEST_F(OcrelleAddress, AFullLineLosesItsLastCharacters)
{
    std::u16string text = u"河北石家庄市";
    while (text.size() < 50)
        text += char16_t(u'一' + text.size());
    SetPlainLine(line, text);
    const uint16_t secondLast = line.Chars[48].Codes[0];
    CorrectAddress(list, line);
    EXPECT_EQ(line.Count, 50);
    EXPECT_EQ(LineText(line, 0, 7), G(u"河北省石家庄市"));
    EXPECT_EQ(line.Chars[49].Codes[0], secondLast);
}

TEST(OcrelleAddressList, EmptyListOnlyCopiesTheSigns)
{
    ProvinceList empty;
    RecogCharLine line;
    SetCandLine(line, {Cands({u"河"}), Cands({u"北"}), Cands({u"旨", u"省"}), Cands({u"石"})});
    CorrectAddress(empty, line);
    EXPECT_EQ(LineText(line), G(u"河北省石"));
}

} // namespace

namespace {

// The shipped list holds every province and city the generator writes: a
// correctly read generated address keeps its head.
TEST(OcrelleAddressList, ShippedListKeepsEveryGeneratedHead)
{
    ProvinceList shipped;
    ASSERT_TRUE(shipped.LoadProvinceList(OCRELLE_PROVNAME));
    EXPECT_EQ(shipped.ProvinceCount(), 31); // 30 subdivisions and the municipalities
    std::set<std::u16string> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        docgen::Options o;
        o.type = docgen::DocType::DrivePermit;
        o.seed = seed;
        const std::u16string address = docgen::Generate(o).truth.holder.address;
        seen.insert(address.substr(0, 3));
        RecogCharLine line;
        SetPlainLine(line, address.substr(0, std::min<std::size_t>(address.size(), MaxLineChars)));
        const std::string before = LineText(line);
        CorrectAddress(shipped, line);
        EXPECT_EQ(LineText(line), before) << seed;
    }
    EXPECT_GE(seen.size(), 8u); // the seeds reach most of the generator's places
}

// Every province of the shipped list, wherever the list keeps it: a head
// read right stays as it is (the list is a deque of many blocks, and a
// province late in it once crashed the correction).
TEST(OcrelleAddressList, EveryShippedProvinceKeepsItsHead)
{
    ProvinceList shipped;
    ASSERT_TRUE(shipped.LoadProvinceList(OCRELLE_PROVNAME));
    int checked = 0;
    for (const auto& p : shipped.provinces()) {
        if (p.cities.empty() || p.name == ProvinceList::Municipalities())
            continue;
        const std::string head = p.name + p.cities.front();
        RecogCharLine line;
        SetPlainLine(line, gbk::toUtf16(head + G(u"城关镇")));
        CorrectAddress(shipped, line);
        EXPECT_EQ(LineText(line).substr(0, head.size()), head) << p.name;
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

} // namespace
