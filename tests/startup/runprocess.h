#pragma once
// Starts the real Quillor binary on an installation, the way a user would,
// with the messages it shows written to a log instead.
#include "installation.h"

#include <QProcess>
#include <QStringList>

namespace testsupport {

class QuillorRun {
public:
    // platform: "offscreen" (no display) or "xcb" (the test's display).
    QuillorRun(const Installation& inst, const QString& platform);

    // Starts the program (a copy of it when program is given).
    void start(const QString& program = QString());
    // Waits for the program to end; its exit code, or -1000 when it did not.
    int finish(int timeoutMs = 30000);
    void stop();
    QProcess& process() { return process_; }

    // The messages shown: "icon<TAB>caption<TAB>text" each.
    QStringList messages() const;
    // The environment's own folders (mutex and registry live there).
    const TempDir& runtime() const { return runtime_; }
    const TempDir& config() const { return config_; }

private:
    const Installation& inst_;
    TempDir runtime_;
    TempDir config_;
    QProcess process_;
};

} // namespace testsupport
