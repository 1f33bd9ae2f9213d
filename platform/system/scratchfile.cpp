/*
 * Writes a buffer over an existing file from its start and trims the leftover tail at the end,
 * reporting success only if the writing, trimming and closing all worked.
 */
#include "scratchfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace systemlayer {

namespace {

int openForOverwrite(const char* name)
{
    // Without O_TRUNC the old contents stay until written over; O_NOFOLLOW makes open fail with
    // ELOOP on a symbolic link.
    constexpr int Flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(name, Flags, 0666);
    if (fd >= 0 || errno != ELOOP)
        return fd;
    // A link in the file's place: the file takes its place, as a new file would.
    if (::unlink(name) != 0)
        return -1;
    return ::open(name, Flags, 0666);
}

} // namespace

bool overwriteScratchFile(const QString& path, const char* data, qsizetype size)
{
    if (size < 0 || (size > 0 && !data))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = openForOverwrite(name.constData());
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // Writing 10 bytes over a file of 25 leaves 15 old ones, which this cuts off.
    const bool whole = written == size && ::ftruncate(fd, off_t(size)) == 0;
    // close comes first in the condition so that the descriptor is released after a failed write
    // too.
    return ::close(fd) == 0 && whole;
}

} // namespace systemlayer
