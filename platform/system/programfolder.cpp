#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace systemlayer {
namespace {

QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace

QString programFolder()
{
    const QByteArray home = qgetenv("QUILLOR_HOME");
    if (home.isEmpty()) {
        // The running program's file stays where it was started from.
        // Works before a QCoreApplication exists too.
        static const QString folder = withSlash(
            QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath()).absolutePath());
        return folder;
    }
    // Every save asks for it: an absolute name is worked out once per thread.
    if (home.startsWith('/')) {
        thread_local QByteArray lastHome;
        thread_local QString lastFolder;
        if (home != lastHome) {
            lastFolder = withSlash(QDir::cleanPath(QFile::decodeName(home)));
            lastHome = home;
        }
        return lastFolder;
    }
    return withSlash(QDir(QFile::decodeName(home)).absolutePath());
}

} // namespace systemlayer
