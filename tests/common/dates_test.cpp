/*
 * Pins the text form of dates and times in both directions: writing leaves month and day unpadded,
 * while reading accepts padding and blanks but no day missing from the calendar.
 */
#include "dates.h"

#include <gtest/gtest.h>

TEST(Dates, FormatsWithTheProgramSettings)
{
    EXPECT_EQ(dates::dateToText(QDate(2024, 1, 5)), "2024-1-5");
    EXPECT_EQ(dates::dateTimeToText(QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7))), "2024-1-5 09:03:07");
    // Exact midnight is written as the date alone, and a date alone reads back as midnight.
    EXPECT_EQ(dates::dateTimeToText(QDateTime(QDate(2024, 12, 31), QTime(0, 0))), "2024-12-31");
    EXPECT_EQ(dates::timeToText(QTime(23, 59, 0)), "23:59:00");
}

TEST(Dates, ReadsDateTexts)
{
    struct Case { const char* text; QDate expect; };
    const Case good[] = {
        {"2024-1-5", QDate(2024, 1, 5)},
        {"2024-01-05", QDate(2024, 1, 5)},
        {" 2000-2-29 ", QDate(2000, 2, 29)},
    };
    for (const Case& c : good) {
        const auto d = dates::textToDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.expect) << c.text;
    }
    // The first two have a valid shape but name no day, 1900 being no leap year. The rest fail on
    // range, separator, number of parts or a part that is no number.
    for (const char* bad : {"1990-2-30", "1900-2-29", "2024-13-1", "2024-0-1", "2024/1/5", "2024-1", "2024-1-5-1", "", "20x4-1-5", "2024--5"})
        EXPECT_FALSE(dates::textToDate(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Dates, ReadsDateTimeTexts)
{
    EXPECT_EQ(dates::textToDateTime("2024-1-5 9:3:7"), QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7)));
    EXPECT_EQ(dates::textToDateTime("2024-1-5 09:03"), QDateTime(QDate(2024, 1, 5), QTime(9, 3)));
    EXPECT_EQ(dates::textToDateTime("2024-1-5"), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_FALSE(dates::textToDateTime("2024-1-5 24:00:00").has_value());
    EXPECT_FALSE(dates::textToDateTime("1990-2-30 10:00:00").has_value());
}
