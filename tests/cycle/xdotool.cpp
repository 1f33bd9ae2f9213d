/*
 * Works the X display for the tests by starting the xdotool program once per call, with a limit of
 * 20 seconds, and saves screenshots where a folder is set for them.
 */
#include "xdotool.h"

#include <QDir>
#include <QProcess>

namespace testsupport {

int xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // -1 covers a timeout, a crash and a failed start.
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::optional<systemlayer::WindowId> windowNamed(const QString& title)
{
    QProcess p;
    // A pattern anchored at both ends: the whole title has to match.
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return std::nullopt;
    const QStringList ids = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Of several matches the last one listed is taken.
    return ids.isEmpty() ? std::nullopt : std::optional<systemlayer::WindowId>(ids.last().toULong());
}

void keepShot(const QImage& shot, const QString& name)
{
    // Unless this variable is set, no picture is written.
    const QByteArray dir = qgetenv("QUILLOR_TEST_ARTIFACTS");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace testsupport
