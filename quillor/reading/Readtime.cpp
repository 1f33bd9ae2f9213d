#include "Readtime.h"


#include <cstdlib>
#include <limits>

namespace {

// Milliseconds from 1970-1-1 0:00 to the wall-clock time, as if both were in
// one zone without daylight saving: the rule counts calendar time, not
// elapsed time.
qint64 wallClockMs(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

constexpr qint64 Limit2038Ms = qint64(std::numeric_limits<std::int32_t>::max()) * 1000;

std::int32_t clampToInt32(qint64 seconds)
{
    if (seconds > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (seconds < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(seconds);
}

} // namespace

std::int32_t ReadTimeAt(const QDateTime& localNow)
{
    const QDate date = localNow.date();
    const QTime time = localNow.time().isValid() ? localNow.time() : QTime(0, 0);
    const qint64 ms = wallClockMs(date, time);
    if (ms - Limit2038Ms <= 1) {
        // Rounded to the nearest second, halves away from zero.
        const qint64 seconds = ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
        return clampToInt32(seconds);
    }
    const qint64 back = wallClockMs(date.addYears(-100), time);
    const qint64 s = std::llabs(back) / 1000;
    return clampToInt32(back > 1 ? s + 1 : -s - 1);
}

std::int32_t CurrentReadTime()
{
    return ReadTimeAt(QDateTime::currentDateTime());
}
