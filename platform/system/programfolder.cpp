#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace systemlayer {

QString programFolder()
{
    QString dir = qEnvironmentVariable("QUILLOR_HOME");
    if (dir.isEmpty()) {
        // Works before a QCoreApplication exists too.
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        dir = QFileInfo(dir).absolutePath();
    }
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace systemlayer
