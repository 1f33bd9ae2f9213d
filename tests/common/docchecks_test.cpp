// What a document proves about its own reading: identity numbers, the
// passport zone's check digits and the days of the calendar.
#include "docchecks.h"

#include <gtest/gtest.h>

#include <string>

using namespace docchecks;

TEST(DocChecks, IdentityNumbers)
{
    const struct {
        const char* number;
        bool disproved;
    } cases[] = {
        {"330102195602160966", false}, // check character and date hold
        {"102195195602160966", true},  // three digits lost and refilled from the birth date
        {"330102195602160967", true},  // check character off by one
        {"11010519491231002X", false},
        {"11010519491231002x", false}, // a lower-case x is the same check character
        {"110105194912310021", true},
        {"440300195613320017", true},  // check character holds, month 13 does not
        {"110108200002290012", false}, // 29 February 2000
        {"110108190002290016", true},  // 1900 was no leap year
        {"271058190000000000", true},  // a number padded with zeros names no day
        {"110105491231002", false},    // 15 places: the date 1949-12-31
        {"414670000000000", true},     // 15 places, no day
        {"110105491332002", true},
        // Lost leading digits leave a number whose first places name no
        // province; the check character of a 15-place number cannot tell.
        {"102194100120760", true},
        {"010105600721933", true},
        {"100102195602160963", true},  // check character and date hold, province 10 does not
        {"810105491231002", false},    // Hong Kong
        {"910105491231002", false},    // a foreigner's permanent residence
        {"920105491231002", true},
        // Other shapes are incomplete readings, not disproved ones.
        {"", false},
        {"12345", false},
        {"1101051949123100A2", false},
        {"11010519491231002Y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdNumberDisproved(c.number), c.disproved) << c.number;
    // The shapes an identity number can have.
    for (const char* shaped : {"330102195602160966", "11010519491231002X", "11010519491231002x", "110105491231002"})
        EXPECT_TRUE(IdNumberShape(shaped)) << shaped;
    for (const char* misshapen : {"", "12345", "1101051949123100A2", "11010519491231002Y", "1101054912310021", "11010549123100X"})
        EXPECT_FALSE(IdNumberShape(misshapen)) << misshapen;
    // The order code's parity is the holder's sex: 17th place of 18, 15th of 15.
    const struct {
        const char* number;
        bool male, disagrees;
    } sexes[] = {
        {"330102195602160966", false, false}, {"330102195602160966", true, true},
        {"11010519491231002X", false, false}, {"11010519491231001X", false, true},
        {"110105491231003", true, false},     {"110105491231003", false, true},
        {"419831200820000", true, true},      {"12345", true, false},
    };
    for (const auto& c : sexes)
        EXPECT_EQ(IdNumberSexDisagrees(c.number, c.male), c.disagrees) << c.number << ' ' << c.male;
    EXPECT_EQ(IdCheckCharacter("33010219560216096"), '6');
    EXPECT_EQ(IdCheckCharacter("11010519491231002"), 'X');
    EXPECT_EQ(IdCheckCharacter("1101051949123100"), 0);
}

TEST(DocChecks, PassportZones)
{
    const std::string line1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::string line2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    EXPECT_FALSE(MrzZoneDisproved(line1, line2));
    // Each check digit of line 2 changed in turn.
    for (int at : {9, 19, 27, 42, 43}) {
        std::string wrong = line2;
        wrong[std::size_t(at)] = wrong[std::size_t(at)] == '1' ? '2' : '1';
        EXPECT_TRUE(MrzZoneDisproved(line1, wrong)) << at;
        EXPECT_TRUE(MrzLine2Disproved(wrong)) << at;
    }
    // A line that lost its start, as a skewed page gave it.
    EXPECT_TRUE(MrzZoneDisproved(line1.substr(4), line2));
    EXPECT_TRUE(MrzZoneDisproved(line1, line2.substr(3) + "<<<"));
    // Every check digit holds, but the birth month is 44.
    EXPECT_TRUE(MrzLine2Disproved("E123456782CHN7144129M3001019<<<<<<<<<<<<<<06"));
    // An empty personal number may carry a filler as its check digit.
    EXPECT_FALSE(MrzLine2Disproved("E123456782CHN7104125M3001019<<<<<<<<<<<<<<<6"));
    EXPECT_EQ(MrzCheckDigit("L898902C3"), 6);
    EXPECT_EQ(MrzCheckDigit("<<<<<<<<<<<<<<"), 0);
}

TEST(DocChecks, DaysThatExist)
{
    EXPECT_TRUE(DayExists(2000, 2, 29));
    EXPECT_TRUE(DayExists(2024, 2, 29));
    EXPECT_TRUE(DayExists(1999, 12, 31));
    EXPECT_FALSE(DayExists(1900, 2, 29));
    EXPECT_FALSE(DayExists(2023, 2, 29));
    EXPECT_FALSE(DayExists(2024, 4, 31));
    EXPECT_FALSE(DayExists(2024, 0, 1));
    EXPECT_FALSE(DayExists(2024, 13, 1));
    EXPECT_FALSE(DayExists(2024, 1, 0));
}
