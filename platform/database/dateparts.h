#pragma once
// The numbers of a stored date and time, read without making a date of them.

namespace database {

struct DateParts {
    int year, month, day, hour, minute, second;
};

} // namespace database
