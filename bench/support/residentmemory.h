#pragma once
// The process's memory from /proc/self/status: "VmRSS:" now, "VmHWM:" its peak, in KB.
#include <cstring>
#include <fstream>
#include <string>

inline long residentKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return 0;
}
