#include "installsettings.h"

#include "error.h"
#include "profile.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace database {
namespace {

// What identifies one version of the file: a rewrite changes its times.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const QString& file)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
    }
    return stamp;
}

// File times come from a coarse clock: a rewrite within the same tick as
// the write before it may keep its times. A file written well before now
// shows any later rewrite in its times.
bool settled(const FileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageMs = (now.tv_sec - stamp.changed.tv_sec) * 1000LL + (now.tv_nsec - stamp.changed.tv_nsec) / 1000000;
    return ageMs >= 100;
}

} // namespace

QString installSettingsFile(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(InstallSettingsFileName));
}

QString databasePassword(const QString& folder)
{
    // Every save asks for it: the file is read again only when it changed.
    static std::mutex mutex;
    static QString lastFile;
    static FileStamp lastStamp;
    static QString lastPassword;
    const QString file = installSettingsFile(folder);
    const FileStamp stamp = stampOf(file);
    {
        std::lock_guard lock(mutex);
        if (stamp.exists && file == lastFile && stamp == lastStamp)
            return lastPassword;
    }
    // Far longer than any password, so none is ever cut.
    constexpr int BufferSize = 4096;
    const QString password = profile::readString(file, QLatin1String(InstallSettingsSection),
                                                 QLatin1String(DatabasePasswordKey),
                                                 QLatin1String(DefaultDatabasePassword), BufferSize);
    // Kept only when the file did not change while it was read.
    if (stamp.exists && settled(stamp) && stampOf(file) == stamp) {
        std::lock_guard lock(mutex);
        lastFile = file;
        lastStamp = stamp;
        lastPassword = password;
    }
    return password;
}

QString databasePassword()
{
    return databasePassword(systemlayer::programFolder());
}

bool ensureInstallSettings(const QString& folder)
{
    const QString file = installSettingsFile(folder);
    const QByteArray path = QFile::encodeName(file);
    // Made with mode 0600 from the start, so the password is never readable by others.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (created) {
        ::close(fd);
        if (!profile::writeString(file, QLatin1String(InstallSettingsSection), QLatin1String(DatabasePasswordKey),
                                  QLatin1String(DefaultDatabasePassword)))
            throw Error(ErrorKind::Other, QStringLiteral("the installation settings cannot be written"));
    } else if (errno != EEXIST) {
        throw Error(ErrorKind::Other, QStringLiteral("the installation settings cannot be written"));
    }
    if (::chmod(path.constData(), 0600) != 0)
        throw Error(ErrorKind::Other, QStringLiteral("the installation settings cannot be protected"));
    return created;
}

} // namespace database
