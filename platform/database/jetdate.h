#pragma once
// The one form in which the layer stores dates and times: "YYYY-MM-DD
// HH:MM:SS". It sorts as text, so dates compare correctly in SQL.
#include "dateparts.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>

namespace database {

QString canonicalDateTime(const QDateTime& value);
// The canonical form of numbers that fit it, without making a QString;
// false for others, which canonicalDateTime writes as printf does.
inline constexpr int CanonicalDateTimeLength = 19;
bool writeCanonicalDateTime(const DateParts& parts, char (&text)[CanonicalDateTimeLength]);
// The canonical form of numbers taken to be a valid date and time.
QString canonicalDateTime(const DateParts& parts);

// A date text as Jet reads one: year-month-day (joined by "-" or "/"),
// optionally followed by H:m or H:m:s; a year and month alone ("1980-5")
// is the first day of that month. Nothing for any other text.
std::optional<QDateTime> parseDateText(const QString& text);
// The numbers of such a text, read without the time zone: the date and time
// as written, also where a clock change skips them locally.
std::optional<DateParts> dateTextParts(QStringView text);

// A stored value read fast: the canonical form (UTF-8 bytes) as a date and
// a time, else what parseDateText makes of the text.
std::optional<std::pair<QDate, QTime>> parseStoredDate(const char* bytes, qsizetype size);

// The canonical form "YYYY-MM-DD HH:MM:SS" as its numbers, valid or not;
// nothing for a text of another shape. Inline, as the check below: both
// are made for every date cell of every row a query returns.
inline std::optional<DateParts> canonicalShapeParts(const char* bytes, qsizetype size)
{
    if (size != 19)
        return std::nullopt;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    unsigned bad = 0;
    const auto digit = [&](int at) {
        const unsigned d = unsigned(s[at]) - '0';
        bad |= d > 9 ? 1U : 0U;
        return int(d);
    };
    const auto two = [&](int at) { return digit(at) * 10 + digit(at + 1); };
    const DateParts parts{two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17)};
    if (bad)
        return std::nullopt;
    return parts;
}

// QDate's and QTime's rule for the years of four digits (there is no year
// 0), without their calls.
inline bool isValidDateTime(const DateParts& p)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1)
        return false;
    const bool leap = p.year % 4 == 0 && (p.year % 100 != 0 || p.year % 400 == 0);
    const int last = days[p.month - 1] + (p.month == 2 && leap ? 1 : 0);
    return p.day <= last && p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0
           && p.second < 60;
}

// The numbers of a text in the canonical form naming a valid date and
// time; nothing for any other text.
inline std::optional<DateParts> canonicalDateParts(const char* bytes, qsizetype size)
{
    const auto p = canonicalShapeParts(bytes, size);
    if (p && isValidDateTime(*p))
        return p;
    return std::nullopt;
}

// The numbers of a stored date, read as parseStoredDate reads it.
std::optional<DateParts> parseStoredDateParts(const char* bytes, qsizetype size);

// The canonical form of a date text, or nothing when it is not one.
std::optional<QString> canonicalDateText(const QString& text);

} // namespace database
