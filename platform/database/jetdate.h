#pragma once
// The one form in which the layer stores dates and times: "YYYY-MM-DD
// HH:MM:SS". It sorts as text, so dates compare correctly in SQL.
#include "dateparts.h"

#include <QDateTime>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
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
// false for a text of another shape. Inline, as the check below: both are
// made for every date cell of every row a query returns, and the numbers
// are written into the caller's parts rather than handed back whole, which
// the compiler would pass through memory.
inline bool readCanonicalShape(const char* bytes, qsizetype size, DateParts& parts)
{
    if (size != 19)
        return false;
    // Eight bytes at a time: "YYYY-MM-", "DD HH:MM" and "HH:MM:SS", byte i
    // of a word in its bits 8i on.
    const auto word = [bytes](int at) {
        std::uint64_t w = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, bytes + at, sizeof w);
        } else {
            for (int i = 7; i >= 0; --i)
                w = w << 8 | std::uint8_t(bytes[at + i]);
        }
        return w;
    };
    const std::uint64_t a = word(0), b = word(8), c = word(11);
    constexpr std::uint64_t SeparatorsA = 0xFF0000FF00000000, WantedA = 0x2D00002D00000000;
    constexpr std::uint64_t SeparatorsB = 0x0000FF0000FF0000, WantedB = 0x00003A0000200000;
    constexpr std::uint64_t SeparatorsC = 0x0000FF0000000000, WantedC = 0x00003A0000000000;
    if (((a & SeparatorsA) ^ WantedA) | ((b & SeparatorsB) ^ WantedB) | ((c & SeparatorsC) ^ WantedC))
        return false;
    // A digit is 0x30 to 0x39: its high half is 3, and stays 3 with 6 added.
    // The separators checked above carry nothing into the next byte.
    const auto digits = [](std::uint64_t w, std::uint64_t places) {
        const std::uint64_t high = 0xF0F0F0F0F0F0F0F0 & places, three = 0x3030303030303030 & places;
        return (w & high) == three && ((w + 0x0606060606060606) & high) == three;
    };
    if (!digits(a, 0x00FFFF00FFFFFFFF) || !digits(b, 0x000000000000FFFF) || !digits(c, 0xFFFF00FFFF00FFFF))
        return false;
    // Byte i of pairs(w) is the number of the two digits at i and i + 1:
    // no byte reaches 10 * 15 + 15, so none carries into the next.
    const auto pairs = [](std::uint64_t w) {
        const std::uint64_t t = w & 0x0F0F0F0F0F0F0F0F;
        return t * 10 + (t >> 8);
    };
    const auto byte = [](std::uint64_t w, int i) { return int((w >> (8 * i)) & 0xFF); };
    const std::uint64_t pa = pairs(a), pb = pairs(b), pc = pairs(c);
    parts.year = byte(pa, 0) * 100 + byte(pa, 2);
    parts.month = byte(pa, 5);
    parts.day = byte(pb, 0);
    parts.hour = byte(pb, 3);
    parts.minute = byte(pb, 6);
    parts.second = byte(pc, 6);
    return true;
}

inline std::optional<DateParts> canonicalShapeParts(const char* bytes, qsizetype size)
{
    DateParts parts;
    if (!readCanonicalShape(bytes, size, parts))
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
// time; false for any other text.
inline bool readCanonicalDate(const char* bytes, qsizetype size, DateParts& parts)
{
    return readCanonicalShape(bytes, size, parts) && isValidDateTime(parts);
}

// The numbers of a stored date, read as parseStoredDate reads it.
std::optional<DateParts> parseStoredDateParts(const char* bytes, qsizetype size);

// The canonical form of a date text, or nothing when it is not one.
std::optional<QString> canonicalDateText(const QString& text);

} // namespace database
