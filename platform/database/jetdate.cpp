#include "jetdate.h"

#include "dates.h"

#include <QStringList>

namespace database {

QString canonicalDateTime(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u'/', dates::DateSeparator);
    if (const auto full = dates::textToDateTime(t))
        return full;
    // Year and month alone: Jet takes the first of the month.
    const QStringList parts = t.split(dates::DateSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    if (const auto first = dates::textToDate(parts[0] + dates::DateSeparator + parts[1] + dates::DateSeparator + u'1'))
        return QDateTime(*first, QTime(0, 0));
    return std::nullopt;
}

std::optional<std::pair<QDate, QTime>> parseStoredDate(const char* bytes, qsizetype size)
{
    // YYYY-MM-DD HH:MM:SS
    static constexpr char Shape[] = "dddd-dd-dd dd:dd:dd";
    bool canonical = size == qsizetype(sizeof(Shape) - 1);
    for (qsizetype i = 0; canonical && i < size; ++i)
        canonical = Shape[i] == 'd' ? bytes[i] >= '0' && bytes[i] <= '9' : bytes[i] == Shape[i];
    if (canonical) {
        auto n = [&](int at, int digits) {
            int v = 0;
            for (int i = 0; i < digits; ++i)
                v = v * 10 + (bytes[at + i] - '0');
            return v;
        };
        const QDate date(n(0, 4), n(5, 2), n(8, 2));
        const QTime time(n(11, 2), n(14, 2), n(17, 2));
        if (date.isValid() && time.isValid())
            return std::make_pair(date, time);
        return std::nullopt;
    }
    if (const auto value = parseDateText(QString::fromUtf8(bytes, size)))
        return std::make_pair(value->date(), value->time());
    return std::nullopt;
}

std::optional<QString> canonicalDateText(const QString& text)
{
    if (const auto value = parseDateText(text))
        return canonicalDateTime(*value);
    return std::nullopt;
}

} // namespace database
