/*
 * Runs a program as a child process whose environment is tied to one installation. The constructor
 * settles that environment, start launches with it, and finish or stop ends the run. Messages come
 * from the log in the installation's folder, not from the process's output.
 */
#include "runprocess.h"

#include <QFile>
#include <QProcessEnvironment>

namespace testsupport {

QuillorRun::QuillorRun(const Installation& inst, const QString& platform) : inst_(inst)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLOR_HOME", inst.folder());
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("QUILLOR_DIALOG_LOG", inst.file("dialogs.log"));
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("XDG_CONFIG_HOME", config_.path());
    if (platform == QLatin1String("offscreen"))
        env.remove("DISPLAY");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

void QuillorRun::start(const QString& program)
{
    process_.start(program.isEmpty() ? binDir() + QStringLiteral("/quillor") : program, {});
    process_.waitForStarted();
}

int QuillorRun::finish(int timeoutMs)
{
    if (!process_.waitForFinished(timeoutMs))
        return -1000;
    // After a time-out the process is still running, so stop has to follow; -1001 means it crashed
    // or was killed, when an exit code would mean nothing.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1001;
}

void QuillorRun::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QStringList QuillorRun::messages() const
{
    QStringList out = QString::fromUtf8(inst_.dir().read("dialogs.log")).split(u'\n');
    // The line end after the last message leaves an empty piece, and a missing log reads as one
    // empty piece; both go.
    out.removeAll(QString());
    return out;
}

} // namespace testsupport
