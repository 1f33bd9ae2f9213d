/*
 * Resolves the exe links under /proc to program paths: /proc/self for this process, the numeric
 * entries for a count by file name. An entry whose link cannot be read gives an empty path and is
 * passed over, so a process that ends during the walk is simply not counted.
 */
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace systemlayer {
namespace {

QString exeOf(const QString& procEntry)
{
    char buf[PATH_MAX];
    const QByteArray link = QFile::encodeName(procEntry + QStringLiteral("/exe"));
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    // readlink writes no terminating zero, so n alone marks where the path ends.
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buf, n));
    // A program file replaced while it runs still counts under its name.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace

QString ownProgramPath() { return exeOf(QStringLiteral("/proc/self")); }

std::optional<int> countProcessesNamed(const QString& fileName, int limit)
{
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return std::nullopt;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return std::nullopt;
    int count = 0;
    for (const QString& e : entries) {
        bool numeric = false;
        e.toInt(&numeric);
        if (!numeric)
            continue;
        const QString exe = exeOf(proc.filePath(e));
        if (!exe.isEmpty() && QFileInfo(exe).fileName().compare(fileName, Qt::CaseInsensitive) == 0) {
            // Counted before the test: with a limit of 2 the walk ends at the second match.
            if (++count >= limit)
                break;
        }
    }
    return count;
}

} // namespace systemlayer
