// The machine-readable lines into slots: one table over the clock's range,
// other states, misread digits, short and damaged lines.
#include "ocrtest.h"
#include "clock.h"
#include "passport/mrzparse.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ocrtest;

namespace {

const std::string Example1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
const std::string Example2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

std::string filled(std::string s)
{
    // Pads a short line with fillers to 44 characters, and would cut a longer one to that length.
    s.resize(44, '<');
    return s;
}

struct Expect {
    std::string docCode, state, name, number;
    std::u16string birth, sex, expiry;
};

class ClockReset : public ::testing::Test {
protected:
    // The year is state shared by the whole process. TearDown also runs after a failed assertion,
    // so a year set by one case does not reach later tests.
    void TearDown() override { ocrelle::SetCurrentYear(0); }
};

TEST_F(ClockReset, ParseTable)
{
    struct Case {
        const char* what;
        int year;
        const char* line1; // nullptr: no text
        const char* line2;
        Expect e;
    };
    const std::string de1 = filled("P<D<<MUSTERMANN<<ERIKA"), de2 = filled("C01X00T478D<<6408125F2702283");
    const std::string misread = filled("L898902C36UTO7O08122X1204159");
    const std::string smith = filled("P<UTOSMITH");
    const std::string longA(60, 'A');
    const std::string born1933 = filled("L898902C36UTO3308052F3309091");
    // The number's overflow is read where the birth date should be.
    const std::string number15 = filled("123456789012345<<<<7408122M120415");
    // A two-digit year up to ten past the current one is of the 2000s, otherwise of the 1900s. For
    // year 12 that gives 2012 in 2002 but 1912 in 2001, where the limit is 11. A birth that would
    // lie in the future then drops a century: 74 in 2064 passes the limit of 74, gives 2074 and
    // becomes 1974. An expiry gets no such correction, so in 2025 a birth in 33 is 1933 and an
    // expiry in 33 is 2033.
    const Case cases[] = {
        {"example, first year of the range", 2002, Example1.c_str(), Example2.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1974年08月12日", u"女", u"2012年04月15日"}},
        {"example, last year of the range", 2063, Example1.c_str(), Example2.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1974年08月12日", u"女", u"2012年04月15日"}},
        {"a year early: the expiry falls in the 1900s", 2001, Example1.c_str(), Example2.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1974年08月12日", u"女", u"1912年04月15日"}},
        {"a year late: a birth is never in the future", 2064, Example1.c_str(), Example2.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1974年08月12日", u"女", u"2012年04月15日"}},
        {"late in a century every year is of the 2000s", 2095, Example1.c_str(), Example2.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"2074年08月12日", u"女", u"2012年04月15日"}},
        {"a birth up to ten years past this year's two digits is of the 1900s", 2025, Example1.c_str(),
         born1933.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1933年08月05日", u"女", u"2033年09月09日"}},
        {"a D state: ten number characters, three skipped", 2024, de1.c_str(), de2.c_str(),
         {"P", "D", "MUSTERMANN ERIKA", "C01X00T478", u"1964年08月12日", u"女", u"2027年02月28日"}},
        {"misread O in the birth year, sex X", 2024, Example1.c_str(), misread.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "L898902C3", u"1970年08月12日", u"男", u"2012年04月15日"}},
        {"surname and fillers only", 2024, smith.c_str(), Example2.c_str(),
         {"P", "UTO", "SMITH ", "L898902C3", u"1974年08月12日", u"女", u"2012年04月15日"}},
        {"short lines: missing positions are fillers", 2024, "P<UTOERIKSSON", "L898902C3",
         {"P", "UTO", "ERIKSSON ", "L898902C3", u"2011年11月11日", u"男", u"2011年11月11日"}},
        {"no text at all", 2024, nullptr, nullptr, {"", "", "", "", u"2011年11月11日", u"男", u"2011年11月11日"}},
        {"overlong damaged line 1: the name stops at position 44", 2024, longA.c_str(), Example2.c_str(),
         {"AA", "AAA", std::string(39, 'A'), "L898902C3", u"1974年08月12日", u"女", u"2012年04月15日"}},
        {"a number longer than its field", 2024, Example1.c_str(), number15.c_str(),
         {"P", "UTO", "ERIKSSON ANNA MARIA", "123456789", u"1945年11月11日", u"男", u"2008年12月21日"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ocrelle::SetCurrentYear(c.year);
        RecogTextBlock out;
        std::memset(&out, 0, sizeof out);
        // The two slots are given text beforehand to show that the parser leaves them alone.
        std::strcpy(out.Nation, "keep");
        std::strcpy(out.Validity, "keep");
        // Filled up to the last byte, so a name written without its own end would show a tail of
        // x.
        std::memset(out.Name, 'x', sizeof out.Name - 1);
        ocrelle::ParseMrzLines(c.line1, c.line2, &out);
        EXPECT_EQ(std::string(out.DocCode), c.e.docCode);
        // The slots are shared with other documents: the state is returned in Address and the
        // expiry in IssueDate.
        EXPECT_EQ(std::string(out.Address), c.e.state);
        EXPECT_EQ(std::string(out.Name), c.e.name);
        EXPECT_EQ(std::string(out.Number), c.e.number);
        EXPECT_EQ(std::string(out.Birth), G(c.e.birth.c_str()));
        EXPECT_EQ(std::string(out.Sex), G(c.e.sex.c_str()));
        EXPECT_EQ(std::string(out.IssueDate), G(c.e.expiry.c_str()));
        EXPECT_STREQ(out.Nation, "keep");
        EXPECT_STREQ(out.Validity, "keep");
    }
}

TEST(MrzDigits, LettersBecomeTheirDigitsWithinTheText)
{
    struct Case {
        const char* in;
        int n;
        const char* out;
    };
    const Case cases[] = {
        {"OQDCITBS5X", 10, "0000178551"}, {"0123456789", 10, "0123456789"}, {"ABC", 2, "18C"},
        {"AB", 6, "18"}, {"<<", 2, "11"}, {"O", 0, "O"},
    };
    for (const Case& c : cases) {
        char buf[16] = {};
        std::strcpy(buf, c.in);
        // For AB the Z sits at index 3, inside the 6 characters asked for, so a loop that ignored
        // the NUL would change it.
        buf[std::strlen(c.in) + 1] = 'Z'; // past the NUL: never touched
        ocrelle::FixMrzDigits(buf, c.n);
        EXPECT_STREQ(buf, c.out) << c.in;
        EXPECT_EQ(buf[std::strlen(c.in) + 1], 'Z') << c.in;
    }
}

TEST_F(ClockReset, DatesFromSixCharactersOrFewer)
{
    ocrelle::SetCurrentYear(2024);
    struct Case {
        const char* in;
        std::u16string out;
    };
    // With the year at 2024 the limit is 34, so 34 gives 2034 and 35 gives 1935. Missing
    // characters count as 1, which turns 7408 into day 11. Letters are converted first: S4O8I2
    // becomes 540812.
    const Case cases[] = {
        {"740812", u"1974年08月12日"}, {"341231", u"2034年12月31日"}, {"351231", u"1935年12月31日"},
        {"7408", u"1974年08月11日"},   {"", u"2011年11月11日"},        {"S4O8I2", u"1954年08月12日"},
    };
    for (const Case& c : cases) {
        char target[32];
        // No zero byte is left in the target, so the comparison holds only if the formatter ends
        // the string itself.
        std::memset(target, 'q', sizeof target);
        ocrelle::FormatMrzDate(target, c.in);
        EXPECT_EQ(std::string(target), G(c.out.c_str())) << c.in;
    }
}

} // namespace
