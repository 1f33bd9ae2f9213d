#include "dates.h"

#include <QStringList>

namespace dates {
namespace {

// Parses 1 to max decimal digits, nothing else.
std::optional<int> number(const QString& part, int maxDigits)
{
    if (part.isEmpty() || part.size() > maxDigits)
        return std::nullopt;
    int v = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

std::optional<QTime> textToTime(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto h = number(parts[0], 2);
    const auto m = number(parts[1], 2);
    const auto s = parts.size() == 3 ? number(parts[2], 2) : std::optional<int>(0);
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
    return QStringLiteral("%1%2%3%2%4").arg(date.year()).arg(DateSeparator).arg(date.month()).arg(date.day());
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
    const auto y = number(parts[0], 4);
    const auto m = number(parts[1], 2);
    const auto d = number(parts[2], 2);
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
    const auto time = textToTime(t.mid(blank + 1).trimmed());
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

} // namespace dates
