/*
 * Checks the table of nations in each direction: code to name and letters, list position to code,
 * and text back to code. Positions and codes drift apart after the first 56 entries, since
 * position 55 is code 56 but position 56 is code 94, so callers have to convert between them.
 */
#include "reading/Nation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Nation, NamesAndLetterCodesOfCodes)
{
    // A code without an entry, such as 0, 57 or 255, gets the name and letters of code 99 instead
    // of an error.
    const struct { int code; QString name; QString letters; } cases[] = {
        {1, u"汉"_s, "HA"},      {2, u"蒙古"_s, "MG"},   {30, u"土"_s, "TU"},   {44, u"俄罗斯"_s, "RS"},
        {55, u"珞巴"_s, "LB"},   {56, u"基诺"_s, "JN"},  {94, u"芒人"_s, "QT"}, {95, u"摩梭人"_s, "QT"},
        {96, u"革家人"_s, "QT"}, {97, u"穿青人"_s, "QT"}, {98, u"入籍"_s, "QT"}, {99, u"其他族"_s, "QT"},
        {0, u"其他族"_s, "QT"},  {57, u"其他族"_s, "QT"}, {93, u"其他族"_s, "QT"}, {100, u"其他族"_s, "QT"},
        {-1, u"其他族"_s, "QT"}, {255, u"其他族"_s, "QT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nationName(c.code), c.name) << c.code;
        EXPECT_EQ(nationLetterCode(c.code), c.letters) << c.code;
    }
}

TEST(Nation, ListPositionsAndCodesMapBothWays)
{
    const struct { int index; std::optional<int> code; } cases[] = {
        {0, 1}, {55, 56}, {56, 94}, {61, 99}, {-1, std::nullopt}, {62, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(nationCodeAt(c.index), c.code) << c.index;
    // Every entry's name leads back to its own code: no name is listed twice.
    for (int i = 0; i < int(NationNames.size()); ++i) {
        // The dereference holds because i stays below the size of the list.
        const int code = *nationCodeAt(i);
        EXPECT_EQ(nationIndexOf(code), i);
        EXPECT_EQ(nationCodeOfName(nationName(code)), code) << i;
        EXPECT_EQ(nationCodeOfText(nationName(code) + u"族"_s), code) << i;
    }
    // These codes still have a name to show, but no position in the list.
    EXPECT_EQ(nationIndexOf(0), std::nullopt);
    EXPECT_EQ(nationIndexOf(93), std::nullopt);
}

TEST(Nation, TextsLookedUpWithAndWithoutTheSuffix)
{
    // The second lookup also accepts one added 族, and just one: 汉族 gives 1, 汉族族 gives nothing. 其他族
    // is itself a listed name, so it matches whole, while 其他 does not.
    const struct { QString text; std::optional<int> exact; std::optional<int> withSuffix; } cases[] = {
        {u"汉"_s, 1, 1},
        {u"汉族"_s, std::nullopt, 1},
        {u"基诺族"_s, std::nullopt, 56},
        {u"芒人"_s, 94, 94},
        {u"芒人族"_s, std::nullopt, 94},
        {u"穿青人"_s, 97, 97},
        {u"其他族"_s, 99, 99},
        {u"其他"_s, std::nullopt, std::nullopt},
        {u"汉人"_s, std::nullopt, std::nullopt},
        {u"族"_s, std::nullopt, std::nullopt},
        {u"汉族族"_s, std::nullopt, std::nullopt},
        {u" 汉"_s, std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nationCodeOfName(c.text), c.exact) << c.text.toStdString();
        EXPECT_EQ(nationCodeOfText(c.text), c.withSuffix) << c.text.toStdString();
    }
    EXPECT_EQ(nationIndexOfName(u"蒙古"), 1);
    EXPECT_EQ(nationIndexOfName(u"其他族"), 61);
}

} // namespace
