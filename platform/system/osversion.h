#pragma once
// The operating-system version as the program's version tests expect it:
// Linux counts as the NT family above 5.0.
#include <optional>

namespace systemlayer {

enum class OsPlatform { Win32s = 0, Windows9x = 1, NT = 2 };

struct OsVersion {
    OsPlatform platform;
    int major;
    int minor;
};

OsVersion osVersion();
// Not Win32s and above 4.0: Windows 98/ME and the NT family from 5.0.
bool isAboveVersion4(const OsVersion& v);
// Tests can pose as another system; nullopt gives the real answer again.
void overrideOsVersion(std::optional<OsVersion> v);

} // namespace systemlayer
