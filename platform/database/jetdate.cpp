/*
 * Turns date texts into numbers and numbers into the one stored form. Typed texts go through
 * dateTextParts, which tries a single-pass reading of the plain forms before a slower one that
 * trims and splits. Stored bytes are first tested for the canonical shape, and only other shapes
 * become a QString for that same reading. Writing goes through a fixed buffer of 19 characters,
 * with printf formatting for numbers that do not fit it.
 */
#include "jetdate.h"

#include "dates.h"

#include <algorithm>

namespace database {

namespace {

void appendDigits(char*& out, int value, int digits)
{
    // Filled from the right, so short numbers get leading zeros: 7 in two digits becomes "07". The
    // caller's pointer ends up behind the field.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += digits;
}

// The text split at each separator into exactly count parts, numbers of at
// most the given digits.
bool numbers(QStringView text, const QChar* separators, qsizetype separatorCount, const int* maxDigits, int count,
             int* values)
{
    int n = 0;
    qsizetype from = 0;
    // Runs one step past the last character, so that the end of the text closes the last part as a
    // separator would.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && std::find(separators, separators + separatorCount, text[i]) == separators + separatorCount)
            continue;
        // One part too many: going on would read maxDigits and write values past their ends.
        if (n == count)
            return false;
        const auto v = dates::decimalNumber(text.sliced(from, i - from), maxDigits[n]);
        if (!v)
            return false;
        values[n++] = *v;
        from = i + 1;
    }
    // Too few parts fail as well: "1980-5" passes with count 2 but not with count 3.
    return n == count;
}

constexpr QChar DateSeparators[] = {dates::DateSeparator, u'/'};
constexpr int DateDigits[] = {4, 2, 2};
constexpr QChar TimeSeparator[] = {u':'};
constexpr int TimeDigits[] = {2, 2, 2};

} // namespace

bool writeCanonicalDateTime(const DateParts& p, char (&text)[CanonicalDateTimeLength])
{
    // The bounds are what the digits can hold, not the calendar: month 99 passes here, month 100
    // or a negative number does not.
    const auto within = [](int v, int max) { return v >= 0 && v <= max; };
    if (!within(p.year, 9999) || !within(p.month, 99) || !within(p.day, 99) || !within(p.hour, 99)
        || !within(p.minute, 99) || !within(p.second, 99))
        return false;
    char* out = text;
    appendDigits(out, p.year, 4);
    *out++ = '-';
    appendDigits(out, p.month, 2);
    *out++ = '-';
    appendDigits(out, p.day, 2);
    *out++ = ' ';
    appendDigits(out, p.hour, 2);
    *out++ = ':';
    appendDigits(out, p.minute, 2);
    *out++ = ':';
    appendDigits(out, p.second, 2);
    return true;
}

QString canonicalDateTime(const DateParts& p)
{
    char text[CanonicalDateTimeLength];
    if (!writeCanonicalDateTime(p, text))
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    // The length is given because the buffer has no terminating zero.
    return QString::fromLatin1(text, sizeof text);
}

QString canonicalDateTime(const QDateTime& value)
{
    int year = 0, month = 0, day = 0;
    value.date().getDate(&year, &month, &day);
    const QTime t = value.time();
    // Milliseconds are dropped; the stored form ends at the second.
    return canonicalDateTime(DateParts{year, month, day, t.hour(), t.minute(), t.second()});
}

namespace {

// Digits from at, at most maxDigits of them; false for none.
bool digitsAt(QStringView t, qsizetype& at, int maxDigits, int& value)
{
    // Digits beyond maxDigits stay unread, so the next separator test fails on them: "19800-1-2"
    // gives 1980 and then stops at "0".
    const qsizetype from = at;
    value = 0;
    while (at < t.size() && at - from < maxDigits && t[at] >= u'0' && t[at] <= u'9')
        value = value * 10 + (t[at++].unicode() - u'0');
    return at > from;
}

// Moves at only on a match. Callers that accept a single character pass it twice.
bool charAt(QStringView t, qsizetype& at, char16_t c1, char16_t c2)
{
    if (at >= t.size() || (t[at] != c1 && t[at] != c2))
        return false;
    ++at;
    return true;
}

// The plain forms the program writes, y-m-d and y-m-d h:m[:s] with nothing
// around them, read without splitting: what the general reading below makes
// of them, or nothing for any other text (which that reading then takes).
std::optional<DateParts> plainDateParts(QStringView t)
{
    qsizetype at = 0;
    DateParts p{0, 0, 0, 0, 0, 0};
    if (!(digitsAt(t, at, 4, p.year) && charAt(t, at, dates::DateSeparator.unicode(), u'/')
          && digitsAt(t, at, 2, p.month) && charAt(t, at, dates::DateSeparator.unicode(), u'/')
          && digitsAt(t, at, 2, p.day)))
        return std::nullopt;
    if (at < t.size()) {
        if (!(charAt(t, at, u' ', u' ') && digitsAt(t, at, 2, p.hour) && charAt(t, at, u':', u':')
              && digitsAt(t, at, 2, p.minute)))
            return std::nullopt;
        if (at < t.size() && !(charAt(t, at, u':', u':') && digitsAt(t, at, 2, p.second)))
            return std::nullopt;
    }
    // Left-over characters or an impossible date give nothing here, and the general reading
    // decides.
    if (at != t.size() || !isValidDateTime(p))
        return std::nullopt;
    return p;
}

} // namespace

std::optional<DateParts> dateTextParts(QStringView text)
{
    if (const auto plain = plainDateParts(text))
        return plain;
    const QStringView t = text.trimmed();
    // The first blank parts date from time; further blanks before the time are trimmed off below.
    const qsizetype blank = t.indexOf(u' ');
    int d[3] = {};
    if (numbers(blank < 0 ? t : t.first(blank).trimmed(), DateSeparators, 2, DateDigits, 3, d)
        && QDate::isValid(d[0], d[1], d[2])) {
        int h[3] = {};
        if (blank < 0)
            return DateParts{d[0], d[1], d[2], 0, 0, 0};
        // For "10:30" the try for three parts fails after storing 10 and 30; the try for two
        // stores them again, and the seconds stay 0.
        const QStringView time = t.sliced(blank + 1).trimmed();
        if ((numbers(time, TimeSeparator, 1, TimeDigits, 3, h) || numbers(time, TimeSeparator, 1, TimeDigits, 2, h))
            && QTime::isValid(h[0], h[1], h[2]))
            return DateParts{d[0], d[1], d[2], h[0], h[1], h[2]};
        // A valid date with a bad time is refused as a whole, not read as a date alone.
        return std::nullopt;
    }
    // Year and month alone: Jet takes the first of the month.
    if (numbers(t, DateSeparators, 2, DateDigits, 2, d) && QDate::isValid(d[0], d[1], 1))
        return DateParts{d[0], d[1], 1, 0, 0, 0};
    return std::nullopt;
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    if (const auto p = dateTextParts(text))
        return QDateTime(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
    return std::nullopt;
}

std::optional<std::pair<QDate, QTime>> parseStoredDate(const char* bytes, qsizetype size)
{
    // The shape settles it: "2021-02-30 00:00:00" has the shape but names no day, so it is refused
    // without the slower reading, which would refuse it too.
    if (const auto p = canonicalShapeParts(bytes, size)) {
        if (isValidDateTime(*p))
            return std::make_pair(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
        return std::nullopt;
    }
    if (const auto p = dateTextParts(QString::fromUtf8(bytes, size)))
        return std::make_pair(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
    return std::nullopt;
}

std::optional<DateParts> parseStoredDateParts(const char* bytes, qsizetype size)
{
    if (const auto p = canonicalShapeParts(bytes, size)) {
        if (isValidDateTime(*p))
            return p;
        return std::nullopt;
    }
    // Only texts of another shape get here, such as "1980-5" stored as it was typed.
    const auto value = parseStoredDate(bytes, size);
    if (!value)
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    value->first.getDate(&year, &month, &day);
    const QTime t = value->second;
    return DateParts{year, month, day, t.hour(), t.minute(), t.second()};
}

// Fills in what the text leaves out: "1980-5" becomes "1980-05-01 00:00:00".
std::optional<QString> canonicalDateText(const QString& text)
{
    if (const auto parts = dateTextParts(text))
        return canonicalDateTime(*parts);
    return std::nullopt;
}

} // namespace database
