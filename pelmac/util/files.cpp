// File access through descriptors; handles are descriptors and -1 is "none".
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "spellutil.h"

namespace spell {

std::string JoinPath(const char* folder, const char* name)
{
    // The folder carries its own separator.
    std::string path(folder ? folder : "");
    path += name ? name : "";
    return path;
}

int OpenFileMode(const char* folder, const char* name, int32_t& handle, int16_t mode)
{
    static constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    handle = -1;
    if (mode < 0 || mode > 2) return 8;
    const std::string path = JoinPath(folder, name);
    handle = ::open(path.c_str(), flags[mode] | O_CLOEXEC);
    return handle < 0 ? 8 : 0;
}

int CloseFile(int32_t handle)
{
    return ::close(handle) == 0 ? 0 : 8;
}

int SeekFile(int32_t handle, int32_t offset, int16_t origin)
{
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return 8;
    return ::lseek(handle, offset, whence[origin]) < 0 ? 8 : 0;
}

int ReadBytes(int32_t handle, int32_t count, void* buffer, int32_t& got)
{
    got = 0;
    if (count < 0) return 8;
    auto* out = static_cast<char*>(buffer);
    // Read until the count or the end of the file; only an error fails.
    while (got < count) {
        const ssize_t n = ::read(handle, out + got, static_cast<size_t>(count - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            got = -1;
            return 8;
        }
        if (n == 0) break;
        got += static_cast<int32_t>(n);
    }
    return 0;
}

}  // namespace spell
