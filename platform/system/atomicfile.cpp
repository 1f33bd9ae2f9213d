#include "atomicfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace systemlayer {

bool writeFileAtomically(const QString& path, const QByteArray& contents, bool directWriteFallback)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(directWriteFallback);
    // Unbuffered: a buffered write that fails only when flushed (a full
    // disk) still lets commit() succeed, and the file is replaced cut short.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (f.write(contents) != contents.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

namespace {

bool writeAll(int fd, const QByteArray& contents)
{
    const char* p = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool replaceFileUnsynced(const QString& path, const QByteArray& contents)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // 0666 less the umask for a new file, as a plain write would make it.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, contents);
        ok = ::close(fd) == 0 && ok;
        if (ok && ::rename(temp.constData(), target.constData()) == 0)
            return true;
        ::unlink(temp.constData());
        return false;
    }
    return false;
}

} // namespace systemlayer
