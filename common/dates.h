#pragma once
// The program-wide date formats: separator "-", short date "yyyy/m/d" (a
// date reads 2024-1-5) and short time "HH:mm:ss". They are fixed at start-up
// and never follow the system's regional settings, so every date text the
// program writes or reads goes through here.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace dates {

inline constexpr QChar DateSeparator = u'-';
inline constexpr const char* ShortDateFormat = "yyyy/m/d";
inline constexpr const char* ShortTimeFormat = "HH:mm:ss";

// 2024-1-5
QString dateToText(const QDate& date);
// 09:03:07
QString timeToText(const QTime& time);
// 2024-1-5 09:03:07; a time of exactly midnight is left out, as the date
// and time texts of the program have always been.
QString dateTimeToText(const QDateTime& value);

// Reads year-month-day joined by the separator ("2024-1-5", "2024-01-05").
// Anything else, and dates that do not exist (1990-2-30), give nothing.
std::optional<QDate> textToDate(const QString& text);
// A date, optionally followed by a blank and H:m or H:m:s.
std::optional<QDateTime> textToDateTime(const QString& text);

// 1 to maxDigits decimal digits and nothing else: a number of a date text.
std::optional<int> decimalNumber(QStringView part, int maxDigits);

} // namespace dates
