/*
 * Keeps an override year in a function-local static that is checked first; while it is zero, the
 * system's local time decides.
 */
#include "clock.h"

#include <ctime>

namespace ocrelle {
namespace {

int& fixedYear()
{
    static int year = 0;
    return year;
}

} // namespace

int CurrentYear()
{
    if (fixedYear() != 0)
        return fixedYear();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

void SetCurrentYear(int year) { fixedYear() = year; }

} // namespace ocrelle
