// The province list: loading and classifying ProvName.txt, the searches on
// GBK character boundaries and the similarity measure.
#include "ocrtest.h"
#include "province.h"
#include "testdir.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using ocrelle::ProvinceList;

namespace {

// G turns the UTF-16 literal into GBK, so the file holds the double-byte text the list works in.
std::string write(testsupport::TempDir& dir, const std::u16string& text)
{
    return dir.write(QStringLiteral("ProvName.txt"), QByteArray::fromStdString(G(text.c_str()))).toStdString();
}

std::vector<std::string> names(const ProvinceList& list)
{
    std::vector<std::string> n;
    for (const auto& p : list.provinces())
        n.push_back(p.name);
    return n;
}

// A missing province gives the marker (none), so it cannot pass for a province that exists without
// cities, which gives an empty vector.
std::vector<std::string> cities(const ProvinceList& list, const char16_t* province)
{
    const auto* p = list.FindProvince(G(province));
    return p ? std::vector<std::string>(p->cities.begin(), p->cities.end()) : std::vector<std::string>{"(none)"};
}

// The four municipalities stand before any province line and are gathered under 直接市. New provinces
// go to the front, so this earliest entry ends up last. Cities do the same: 重庆市, read fourth,
// leads and 北京市, read first, closes.
TEST(OcrelleProvinces, MunicipalitiesFirstThenProvincesMostRecentFirst)
{
    testsupport::TempDir dir;
    ProvinceList list;
    ASSERT_TRUE(list.LoadProvinceList(write(
        dir, u"北京市\r\n天津市\r\n上海市\n重庆市\r\n河北省\r\n石家庄市\r\n  唐山市\t\r\n内蒙古自治区\n呼和浩特市\n"
             u"黑龙江省哈尔滨市\n")));
    // 黑龙江省哈尔滨市 ends in 市 but has 省 inside, and is kept whole as a province, not as a city of
    // 内蒙古自治区.
    EXPECT_EQ(names(list), (std::vector<std::string>{G(u"黑龙江省哈尔滨市"), G(u"内蒙古自治区"), G(u"河北省"), G(u"直接市")}));
    EXPECT_EQ(list.ProvinceCount(), 4);
    EXPECT_EQ(cities(list, u"直接市"), (std::vector<std::string>{G(u"重庆市"), G(u"上海市"), G(u"天津市"), G(u"北京市")}));
    EXPECT_EQ(cities(list, u"河北省"), (std::vector<std::string>{G(u"唐山市"), G(u"石家庄市")}));
    EXPECT_EQ(cities(list, u"内蒙古自治区"), (std::vector<std::string>{G(u"呼和浩特市")}));
}

TEST(OcrelleProvinces, BlankLinesAreSkippedAndALoadReplacesTheList)
{
    testsupport::TempDir dir;
    ProvinceList list;
    const std::string path = write(dir, u"\r\n北京市\r\n   \r\n河北省\r\n\r\n石家庄市\r\n山西省\r\n\r\n太原市\r\n");
    // The second round reads the same file into the filled list. An appending load would then show
    // 石家庄市 twice.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(list.LoadProvinceList(path));
        EXPECT_EQ(list.ProvinceCount(), 3);
        EXPECT_EQ(cities(list, u"直接市"), (std::vector<std::string>{G(u"北京市")}));
        EXPECT_EQ(cities(list, u"河北省"), (std::vector<std::string>{G(u"石家庄市")}));
        EXPECT_EQ(cities(list, u"山西省"), (std::vector<std::string>{G(u"太原市")}));
    }
    // With no empty city, a head that holds no municipality finds none.
    EXPECT_EQ(list.FindCityInProvince(G(u"直接市"), G(u"广州市天河区")), nullptr);
    EXPECT_FALSE(list.LoadProvinceList(dir.file("missing.txt").toStdString()));
    EXPECT_EQ(list.ProvinceCount(), 3);
}

TEST(OcrelleProvinces, AddingUnderAShortName)
{
    ProvinceList list;
    list.AddProvince(G(u"河北省"));
    // The short name finds the entry with its suffix, so no second province appears.
    list.AddProvince(G(u"河北"));
    EXPECT_EQ(list.ProvinceCount(), 1);
    list.AddCity(G(u"河北"), G(u"保定市"));
    // A repeated city is not merged: two calls give two entries.
    list.AddCity(G(u"河北"), G(u"保定市"));
    EXPECT_EQ(cities(list, u"河北省"), (std::vector<std::string>{G(u"保定市"), G(u"保定市")}));
    list.AddCity(G(u"山西省"), G(u"太原市"));
    EXPECT_EQ(list.ProvinceCount(), 2);
    EXPECT_EQ(names(list).front(), G(u"山西省"));
    list.ClearProvinceList();
    EXPECT_EQ(list.ProvinceCount(), 0);
}

// A stored city also matches with its last character swapped between 市 and 县, and the text may run
// on after it: 正定县 is found in 正定市城关镇. The pointer returned gives the stored spelling, not the one
// in the text.
TEST(OcrelleProvinces, CitiesMatchInTheirOtherForm)
{
    ProvinceList list;
    list.AddCity(G(u"河北省"), G(u"正定县"));
    list.AddCity(G(u"河北省"), G(u"石家庄市"));
    struct Case {
        const char16_t* province;
        const char16_t* text;
        const char16_t* city; // nullptr: none
    };
    const Case cases[] = {
        {u"河北省", u"正定市城关镇", u"正定县"},
        {u"河北省", u"正定县城关镇", u"正定县"},
        {u"河北", u"石家庄县长安区", u"石家庄市"},
        {u"河北省", u"石家庄市", u"石家庄市"},
        {u"河北省", u"保定市", nullptr},
        {u"山西省", u"石家庄市", nullptr},
        {u"河北省", u"", nullptr},
    };
    for (const Case& c : cases) {
        const std::string* found = list.FindCityInProvince(G(c.province), G(c.text));
        if (c.city) {
            ASSERT_NE(found, nullptr) << G(c.text);
            EXPECT_EQ(*found, G(c.city));
        } else {
            EXPECT_EQ(found, nullptr) << G(c.text);
        }
    }
}

TEST(OcrelleProvinces, SearchBeginsOnlyOnCharacterBoundaries)
{
    const std::string zg = G(u"中国");
    // These two bytes are the second half of 中 and the first half of 国. A plain byte search would
    // find them at offset 1.
    EXPECT_EQ(ocrelle::FindGbk(zg, zg.substr(1, 2)), std::string::npos);
    EXPECT_EQ(ocrelle::FindGbk(zg, G(u"国")), 2u);
    EXPECT_EQ(ocrelle::FindGbk("A" + zg, G(u"国")), 3u);
    EXPECT_EQ(ocrelle::FindGbk(zg, G(u"中"), 1), std::string::npos);
    // An empty pattern is found where the search starts, but not in an empty text, where
    // std::string::find would answer 0.
    EXPECT_EQ(ocrelle::FindGbk(zg, ""), 0u);
    EXPECT_EQ(ocrelle::FindGbk(zg, "", 2), 2u);
    EXPECT_EQ(ocrelle::FindGbk("", ""), std::string::npos);
    EXPECT_EQ(ocrelle::FindGbk("", G(u"中")), std::string::npos);
}

// In these cases the value is the number of matching characters over the length of the longer
// text: one wrong character in seven gives 6/7, three characters against seven give 3/7.
TEST(OcrelleProvinces, TextSimilarityValues)
{
    struct Case {
        std::string a, b;
        float value;
    };
    const Case cases[] = {
        {G(u"河北省石家庄市"), G(u"河北省石家庒市"), 6.0f / 7.0f},
        {G(u"河北省石家庄市"), G(u"河北省石家庄市"), 1.0f},
        {G(u"河北省石家庄市"), G(u"河北省"), 3.0f / 7.0f},
        {G(u"河北省"), G(u"北省"), 2.0f / 3.0f},   // one place later still counts
        {G(u"河北省"), G(u"X省"), 0.0f},          // two places later does not
        {G(u"河北省"), "", 0.0f},
        {"A", G(u"河北省"), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ocrelle::TextSimilarity(c.a, c.b), c.value) << c.a << " / " << c.b;
}

} // namespace
