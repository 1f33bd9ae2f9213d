#include "reading/Readtime.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

struct ReadTimeCase {
    QDateTime local;
    std::int32_t expected;
};

QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

TEST(ReadTime, SecondsSince1970OnTheLocalClock)
{
    const ReadTimeCase cases[] = {
        {at(1970, 1, 1, 0, 0, 0), 0},
        {at(1970, 1, 1, 0, 0, 1), 1},
        {at(1969, 12, 31, 23, 59, 59), -1},
        {at(2000, 1, 1, 0, 0, 0), 946684800},
        {at(2024, 1, 5, 9, 3, 7), 1704445387},
        // Rounded to the nearest second.
        {at(2024, 1, 5, 9, 3, 7, 499), 1704445387},
        {at(2024, 1, 5, 9, 3, 7, 500), 1704445388},
        // The last second that is counted directly, and one millisecond after it.
        {at(2038, 1, 19, 3, 14, 7), 2147483647},
        {at(2038, 1, 19, 3, 14, 7, 1), 2147483647},
        // Later: a hundred years back, from 1970, one second apart.
        {at(2038, 1, 19, 3, 14, 8), -1008276353},
        {at(2070, 1, 1, 0, 0, 0), -1},
        {at(2070, 1, 1, 0, 0, 1), 2},
        {at(2070, 1, 1, 0, 0, 2), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTimeAt(c.local), c.expected) << c.local.toString(Qt::ISODateWithMs).toStdString();
}

TEST(ReadTime, ZoneOfTheValueIsNotApplied)
{
    // Only the wall-clock date and time count, not the zone they came with.
    const QDateTime utc(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime offset(QDate(2024, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, 8 * 3600);
    EXPECT_EQ(ReadTimeAt(utc), ReadTimeAt(offset));
}

TEST(ReadTime, OutOfRangeClockStaysInThirtyTwoBits)
{
    EXPECT_EQ(ReadTimeAt(at(1800, 1, 1, 0, 0, 0)), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ReadTimeAt(at(2200, 1, 1, 0, 0, 0)), std::numeric_limits<std::int32_t>::max());
}

} // namespace
