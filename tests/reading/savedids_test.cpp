/*
 * Checks the memory of saved IDs, which tells whether an ID was already saved within the last
 * minutes. RememberSavedId adds an ID or renews its time, SavedWithinInterval asks about it, and
 * Nodes shows the order that decides which ID goes first when the list is full. Read times are
 * 32-bit seconds, while the interval is given in minutes.
 */
#include "reading/Savedids.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr char IdA[] = "11010519491231002X";
constexpr char IdB[] = "110105194912310037";

std::string idNumber(int i)
{
    // Adding to a 1 with 17 zeros keeps the length at 18 characters for every i used here.
    std::string id = std::to_string(100000000000000000LL + i);
    return id;
}

TEST(SavedIds, IntervalRule)
{
    struct Case {
        int minutes;
        std::int32_t elapsed;
        bool within;
    };
    // The limit itself still counts: 10 minutes allow 600 seconds but not 601. A read earlier than
    // the saved one is outside, and 0 minutes match only the same second.
    const Case cases[] = {
        {10, 0, true},    {10, 600, true}, {10, 601, false}, {10, -1, false},
        {5, 299, true},   {5, 300, true},  {5, 301, false},
        {0, 0, true},     {0, 1, false},
    };
    const std::int32_t saved = 1704445387;
    for (const auto& c : cases) {
        SavedIds ids;
        ids.RememberSavedId(IdA, saved);
        EXPECT_EQ(ids.SavedWithinInterval(IdA, saved + c.elapsed, c.minutes), c.within)
            << "minutes " << c.minutes << " elapsed " << c.elapsed;
        EXPECT_FALSE(ids.SavedWithinInterval(IdB, saved + c.elapsed, c.minutes));
    }
}

TEST(SavedIds, ReadTimesAtTheEndsOfTheRangeDoNotWrap)
{
    SavedIds ids;
    ids.RememberSavedId(IdA, std::numeric_limits<std::int32_t>::max());
    // In 32 bits the difference would wrap to 1 second.
    EXPECT_FALSE(ids.SavedWithinInterval(IdA, std::numeric_limits<std::int32_t>::min(), 10));
    // Here the true difference is 4294967295 seconds, far above the 600 allowed.
    ids.RememberSavedId(IdB, std::numeric_limits<std::int32_t>::min());
    EXPECT_FALSE(ids.SavedWithinInterval(IdB, std::numeric_limits<std::int32_t>::max(), 10));
}

TEST(SavedIds, KnownIdKeepsItsPlaceAndTakesTheNewTime)
{
    SavedIds ids;
    ids.RememberSavedId(IdA, 100);
    ids.RememberSavedId(IdB, 200);
    ids.RememberSavedId(IdA, 900);
    ASSERT_EQ(ids.Nodes().size(), 2u);
    EXPECT_STREQ(ids.Nodes()[0].IdCode, IdA);
    EXPECT_EQ(ids.Nodes()[0].ReadTime, 900);
    EXPECT_STREQ(ids.Nodes()[1].IdCode, IdB);
    EXPECT_TRUE(ids.SavedWithinInterval(IdA, 900, 0));
    EXPECT_FALSE(ids.SavedWithinInterval(IdA, 100, 10)); // before the newer read
}

TEST(SavedIds, IdsDifferingInTheLastCharacterAreDistinct)
{
    SavedIds ids;
    // The whole text is compared, so neither another last character nor a shorter beginning
    // matches.
    ids.RememberSavedId("110105194912310021", 100);
    EXPECT_FALSE(ids.SavedWithinInterval("110105194912310022", 100, 10));
    EXPECT_FALSE(ids.SavedWithinInterval("11010519491231002", 100, 10));
}

TEST(SavedIds, ThousandAndFirstIdDropsTheOldest)
{
    SavedIds ids;
    for (int i = 0; i < SavedIds::MaxNodes; ++i)
        ids.RememberSavedId(idNumber(i).c_str(), 1000 + i);
    ASSERT_EQ(ids.Nodes().size(), std::size_t(SavedIds::MaxNodes));
    // Updating a known ID at the limit drops nothing.
    ids.RememberSavedId(idNumber(0).c_str(), 5000);
    EXPECT_EQ(ids.Nodes().size(), std::size_t(SavedIds::MaxNodes));
    EXPECT_EQ(ids.Nodes().front().IdCode, idNumber(0));

    ids.RememberSavedId(idNumber(SavedIds::MaxNodes).c_str(), 6000);
    EXPECT_EQ(ids.Nodes().size(), std::size_t(SavedIds::MaxNodes));
    // ID 0 had the newest time, 5000, and is dropped all the same: the oldest is the one at the
    // front, and renewing a time does not move an ID back.
    EXPECT_FALSE(ids.SavedWithinInterval(idNumber(0).c_str(), 5000, 60));
    EXPECT_TRUE(ids.SavedWithinInterval(idNumber(1).c_str(), 1001, 0));
    EXPECT_EQ(ids.Nodes().front().IdCode, idNumber(1));
    EXPECT_EQ(ids.Nodes().back().IdCode, idNumber(SavedIds::MaxNodes));

    ids.FreeSavedIdList();
    EXPECT_TRUE(ids.Nodes().empty());
    EXPECT_FALSE(ids.SavedWithinInterval(idNumber(1).c_str(), 1001, 0));
}

} // namespace
