/*
 * Turns dates and times into text and back, without shared state. The readers split the text, pass
 * each piece through decimalNumber and leave impossible values to QDate or QTime, giving nullopt
 * at the first failure. textToDateTime cuts at the first blank and hands the halves to textToDate
 * and textToTime.
 */
#include "dates.h"

#include <QStringList>

#include <charconv>

namespace dates {

std::optional<int> decimalNumber(QStringView part, int maxDigits)
{
    // The length limit also keeps v from overflowing: the callers here pass 2 or 4, so v stays at
    // 9999 or below.
    if (part.isEmpty() || part.size() > maxDigits)
        return std::nullopt;
    int v = 0;
    for (QChar c : part) {
        // A sign, a blank or a full-width digit refuses the whole part.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

namespace {

std::optional<QTime> textToTime(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto h = decimalNumber(parts[0], 2);
    const auto m = decimalNumber(parts[1], 2);
    // Missing seconds count as 0, but "9:03:" has an empty third part and is refused.
    const auto s = parts.size() == 3 ? decimalNumber(parts[2], 2) : std::optional<int>(0);
    if (!h || !m || !s)
        return std::nullopt;
    const QTime t(*h, *m, *s);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

QString dateToText(const QDate& date)
{
    // Put together by hand: a format string would be parsed four times.
    int year = 0, month = 0, day = 0;
    // An invalid date gives three zeros, so its text is 0-0-0.
    date.getDate(&year, &month, &day);
    // Room for three numbers of up to 12 characters and two separators, 38 in all.
    char text[40];
    char* out = std::to_chars(text, text + 12, year).ptr;
    *out++ = char(DateSeparator.unicode());
    out = std::to_chars(out, out + 12, month).ptr;
    *out++ = char(DateSeparator.unicode());
    out = std::to_chars(out, out + 12, day).ptr;
    return QString::fromLatin1(text, out - text);
}

QString timeToText(const QTime& time)
{
    return time.toString(QString::fromLatin1(ShortTimeFormat));
}

QString dateTimeToText(const QDateTime& value)
{
    const QString d = dateToText(value.date());
    if (value.time() == QTime(0, 0))
        return d;
    return d + u' ' + timeToText(value.time());
}

std::optional<QDate> textToDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(DateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    const auto y = decimalNumber(parts[0], 4);
    const auto m = decimalNumber(parts[1], 2);
    const auto d = decimalNumber(parts[2], 2);
    if (!y || !m || !d)
        return std::nullopt;
    const QDate date(*y, *m, *d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> textToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    const auto date = textToDate(blank < 0 ? t : t.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    // Trimming again lets several blanks stand between date and time.
    const auto time = textToTime(t.mid(blank + 1).trimmed());
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

} // namespace dates
