/*
 * Reports a fixed NT 5.1 until an override is stored; the version test works by value, so 4.10
 * passes and 4.0 fails.
 */
#include "osversion.h"

namespace systemlayer {
namespace {
std::optional<OsVersion> overridden;
}

OsVersion osVersion()
{
    if (overridden)
        return *overridden;
    return {OsPlatform::NT, 5, 1};
}

bool isAboveVersion4(const OsVersion& v)
{
    return v.platform != OsPlatform::Win32s && (v.major > 4 || (v.major == 4 && v.minor > 0));
}

void overrideOsVersion(std::optional<OsVersion> v) { overridden = v; }

} // namespace systemlayer
