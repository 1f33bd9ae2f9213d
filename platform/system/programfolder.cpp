#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <string>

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
    // Read in place, without the copy qgetenv makes: every save asks, and
    // the program sets no variables once it runs.
    const char* home = std::getenv("QUILLOR_HOME");
    if (!home || !*home) {
        // The running program's file stays where it was started from.
        // Works before a QCoreApplication exists too.
        static const QString folder = withSlash(
            QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath()).absolutePath());
        return folder;
    }
    // An absolute name is worked out once per thread for each value.
    if (home[0] == '/') {
        thread_local std::string lastHome;
        thread_local QString lastFolder;
        if (lastFolder.isEmpty() || lastHome != home) {
            lastFolder = withSlash(QDir::cleanPath(QFile::decodeName(home)));
            lastHome = home;
        }
        return lastFolder;
    }
    return withSlash(QDir(QFile::decodeName(home)).absolutePath());
}

} // namespace systemlayer
