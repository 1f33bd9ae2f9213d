#pragma once
// The read time of a card read or a scan: a 32-bit number of seconds that
// serves only to compare two reads (the automatic save skips an ID number
// saved shortly before).
#include <QDateTime>

#include <cstdint>

// The read time of the local date and time given: whole seconds from
// 1970-1-1 0:00:00 to it, both taken as local wall-clock times, up to
// 2038-1-19 03:14:07; later times are taken a hundred calendar years back
// and counted from 1970 with an offset of one second, so they stay in range.
std::int32_t ReadTimeAt(const QDateTime& localNow);

// ReadTimeAt for the local time now.
std::int32_t CurrentReadTime();
