/*
 * Looks for a library or program in the program folder, then in the executable's own folder, and
 * takes the first that loads or can be run.
 */
#include "programlibrary.h"

#include "processes.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace systemlayer {
namespace {

QStringList folders()
{
    QStringList out{programFolder()};
    const QString exeDir = QFileInfo(ownProgramPath()).absolutePath() + u'/';
    // The two folders differ only when QUILLOR_HOME names another one.
    if (!out.contains(exeDir))
        out << exeDir;
    return out;
}

} // namespace

bool loadProgramLibrary(QLibrary& library, const QString& name)
{
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
    for (const QString& dir : folders()) {
        if (!QFileInfo::exists(dir + file))
            continue;
        library.setFileName(dir + file);
        if (library.load())
            return true;
    }
    // A bare file name leaves the search to the system loader; a library found above that failed
    // to load also ends up here.
    library.setFileName(file);
    return library.load();
}

QString programPath(const QString& name)
{
    for (const QString& dir : folders()) {
        const QFileInfo f(dir + name);
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    return {};
}

} // namespace systemlayer
