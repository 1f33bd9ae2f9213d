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

// The numbers of a text in the canonical form naming a valid date and
// time; nothing for any other text.
std::optional<DateParts> canonicalDateParts(const char* bytes, qsizetype size);

// The numbers of a stored date, read as parseStoredDate reads it.
std::optional<DateParts> parseStoredDateParts(const char* bytes, qsizetype size);

// The canonical form of a date text, or nothing when it is not one.
std::optional<QString> canonicalDateText(const QString& text);

} // namespace database
