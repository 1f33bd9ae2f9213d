/*
 * Tests identity numbers and passport zone lines by arithmetic on their own characters: weighted
 * check sums, region codes and calendar dates. IdNumberDisproved and MrzLine2Disproved join the
 * smaller tests, and check shape or length first because the fixed positions read afterwards rely
 * on it. Nothing is kept between calls but constant tables.
 */
#include "docchecks.h"

#include <iterator>
#include <string>

namespace docchecks {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (!isDigit(c))
            return false;
    return !s.empty();
}

// Expects digits only, and few enough to fit an int; the callers pass two or four.
int number(std::string_view digits)
{
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// The zone's dates carry no century; a 29 February exists in either when
// the two-digit year is a multiple of 4 (2000 was a leap year).
bool zoneDateExists(std::string_view yymmdd)
{
    if (yymmdd.size() != 6 || !allDigits(yymmdd))
        return false;
    return DayExists(2000 + number(yymmdd.substr(0, 2)), number(yymmdd.substr(2, 2)), number(yymmdd.substr(4, 2)));
}

// A '<' in the digit's place fails here even when the field sums to 0, so the personal number
// needs its own exception.
bool checkDigitHolds(std::string_view field, char digit) { return isDigit(digit) && MrzCheckDigit(field) == digit - '0'; }

} // namespace

bool DayExists(int year, int month, int day)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is known to be 1 to 12 here, so the index is in range. 1900 gets 28 days in
    // February, 2000 gets 29.
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

char IdCheckCharacter(std::string_view first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    if (first17.size() != 17 || !allDigits(first17))
        return 0;
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17[std::size_t(i)] - '0') * weights[i];
    // The remainder picks one of eleven characters: a 1 followed by sixteen zeros sums to 7 and
    // gives '5'.
    return "10X98765432"[sum % 11];
}

bool IdNumberShape(std::string_view n)
{
    return (n.size() == 15 && allDigits(n))
           || (n.size() == 18 && allDigits(n.substr(0, 17)) && (isDigit(n[17]) || n[17] == 'X' || n[17] == 'x'));
}

bool IdRegionExists(std::string_view n)
{
    // The provinces, autonomous regions and municipalities, Taiwan, Hong
    // Kong and Macao, and the permanent residence of foreigners.
    static const int first[] = {11, 21, 31, 41, 50, 61, 71, 81, 91};
    static const int last[] = {15, 23, 37, 46, 54, 65, 71, 83, 91};
    if (n.size() < 2 || !isDigit(n[0]) || !isDigit(n[1]))
        return false;
    const int code = number(n.substr(0, 2));
    // Each first and last pair bounds one range, ends included: 37 is found, 38 falls between two
    // ranges.
    for (std::size_t i = 0; i < std::size(first); ++i)
        if (code >= first[i] && code <= last[i])
            return true;
    return false;
}

bool IdNumberDisproved(std::string_view n)
{
    if (!IdNumberShape(n))
        return false;
    if (!IdRegionExists(n))
        return true;
    // The short form has a two-digit year, read as 19yy, and no check character to compare.
    if (n.size() == 15)
        return !DayExists(1900 + number(n.substr(6, 2)), number(n.substr(8, 2)), number(n.substr(10, 2)));
    // IdCheckCharacter gives only a capital X, so a small one is raised before comparing.
    const char last = n[17] == 'x' ? 'X' : n[17];
    return last != IdCheckCharacter(n.substr(0, 17))
           || !DayExists(number(n.substr(6, 4)), number(n.substr(10, 2)), number(n.substr(12, 2)));
}

int MrzCheckDigit(std::string_view field)
{
    static const int weights[3] = {7, 3, 1};
    int sum = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Letters count 10 to 35 and anything else 0: "A1<" gives 70 + 3 + 0 = 73, so the check
        // digit is 3.
        const int v = isDigit(c) ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        sum += v * weights[i % 3];
    }
    return sum % 10;
}

bool IdNumberSexDisagrees(std::string_view n, bool male)
{
    if (!IdNumberShape(n))
        return false;
    // The shape test guarantees a digit at this index.
    const int order = n[n.size() == 15 ? 14 : 16] - '0';
    return (order % 2 == 1) != male;
}

bool MrzZoneDisproved(std::string_view line1, std::string_view line2)
{
    return line1.size() != 44 || MrzLine2Disproved(line2);
}

bool MrzLine2Disproved(std::string_view line2)
{
    if (line2.size() != 44)
        return true;
    const std::string_view personal = line2.substr(28, 14);
    const bool personalEmpty = personal.find_first_not_of('<') == std::string_view::npos;
    // An empty field sums to 0, so both '0' and '<' are accepted after it.
    const bool personalHolds = checkDigitHolds(personal, line2[42]) || (personalEmpty && line2[42] == '<');
    std::string composite;
    // Joins 10, 7 and 22 characters, check digits included, and skips places 10-12 and 20. They
    // must be one string because the weights run on across the joins.
    composite.append(line2.substr(0, 10)).append(line2.substr(13, 7)).append(line2.substr(21, 22));
    return !checkDigitHolds(line2.substr(0, 9), line2[9]) || !checkDigitHolds(line2.substr(13, 6), line2[19])
           || !checkDigitHolds(line2.substr(21, 6), line2[27]) || !personalHolds
           || !checkDigitHolds(composite, line2[43]) || !zoneDateExists(line2.substr(13, 6))
           || !zoneDateExists(line2.substr(21, 6));
}

} // namespace docchecks
