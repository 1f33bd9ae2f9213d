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

namespace {

// The canonical form "YYYY-MM-DD HH:MM:SS" as its numbers, valid or not;
// nothing for a text of another shape.
std::optional<DateParts> canonicalParts(const char* bytes, qsizetype size)
{
    static constexpr char Shape[] = "dddd-dd-dd dd:dd:dd";
    if (size != qsizetype(sizeof(Shape) - 1))
        return std::nullopt;
    for (qsizetype i = 0; i < size; ++i)
        if (Shape[i] == 'd' ? bytes[i] < '0' || bytes[i] > '9' : bytes[i] != Shape[i])
            return std::nullopt;
    auto n = [&](int at, int digits) {
        int v = 0;
        for (int i = 0; i < digits; ++i)
            v = v * 10 + (bytes[at + i] - '0');
        return v;
    };
    return DateParts{n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), n(17, 2)};
}

bool isValid(const DateParts& p)
{
    return QDate::isValid(p.year, p.month, p.day) && QTime::isValid(p.hour, p.minute, p.second);
}

} // namespace

std::optional<DateParts> canonicalDateParts(const char* bytes, qsizetype size)
{
    const auto p = canonicalParts(bytes, size);
    if (p && isValid(*p))
        return p;
    return std::nullopt;
}

std::optional<std::pair<QDate, QTime>> parseStoredDate(const char* bytes, qsizetype size)
{
    if (const auto p = canonicalParts(bytes, size)) {
        if (isValid(*p))
            return std::make_pair(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
        return std::nullopt;
    }
    if (const auto value = parseDateText(QString::fromUtf8(bytes, size)))
        return std::make_pair(value->date(), value->time());
    return std::nullopt;
}

std::optional<DateParts> parseStoredDateParts(const char* bytes, qsizetype size)
{
    if (const auto p = canonicalParts(bytes, size)) {
        if (isValid(*p))
            return p;
        return std::nullopt;
    }
    const auto value = parseStoredDate(bytes, size);
    if (!value)
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    value->first.getDate(&year, &month, &day);
    const QTime t = value->second;
    return DateParts{year, month, day, t.hour(), t.minute(), t.second()};
}

std::optional<QString> canonicalDateText(const QString& text)
{
    if (const auto value = parseDateText(text))
        return canonicalDateTime(*value);
    return std::nullopt;
}

} // namespace database
