#include "installsettings.h"

#include "error.h"
#include "profile.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace database {

QString installSettingsFile(const QString& folder)
{
    // Every save asks for the file: the last folder's is kept.
    thread_local QString lastFolder;
    thread_local QString lastFile;
    if (folder == lastFolder && !lastFile.isEmpty())
        return lastFile;
    // The program folder ends in "/".
    lastFile = folder.endsWith(u'/') ? folder + QLatin1String(InstallSettingsFileName)
                                     : QDir(folder).filePath(QLatin1String(InstallSettingsFileName));
    lastFolder = folder;
    return lastFile;
}

QString databasePassword(const QString& folder)
{
    // Every save asks for it; the profile layer keeps the parsed file while
    // it is unchanged.
    // Far longer than any password, so none is ever cut.
    constexpr int BufferSize = 4096;
    // Made once: converting the names costs more than finding them.
    static const QString section = QLatin1String(InstallSettingsSection);
    static const QString key = QLatin1String(DatabasePasswordKey);
    static const QString defaultPassword = QLatin1String(DefaultDatabasePassword);
    return profile::readString(installSettingsFile(folder), section, key, defaultPassword, BufferSize);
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
