#include "namedmutex.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace systemlayer {

QString NamedMutex::lockFile(const QString& name)
{
    const QString encoded = QString::fromLatin1(name.toUtf8().toPercentEncoding());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("quillor-mutex-") + encoded + QStringLiteral(".lock"));
    // /tmp is shared: the user id keeps users apart.
    return QStringLiteral("/tmp/quillor-mutex-%1-%2.lock").arg(getuid()).arg(encoded);
}

NamedMutex::NamedMutex(const QString& name)
{
    const QByteArray path = QFile::encodeName(lockFile(name));
    // No symlinks followed in a shared folder; not inherited by programs we start.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Created;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::AlreadyExists : State::Failed;
    ::close(fd_);
    fd_ = -1;
}

NamedMutex::~NamedMutex()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace systemlayer
