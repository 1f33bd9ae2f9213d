#pragma once
// The real program on an installation of its own with the simulated reader,
// watched through its status log: the card cycle's end-to-end tests.
#include "installation.h"
#include "runprocess.h"
#include "simreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using testsupport::cardText;
using testsupport::Installation;
using testsupport::QuillorRun;
using testsupport::SimReader;

inline const QString PutCard = QStringLiteral("请放卡...");

struct LogLine {
    qint64 ms = 0;
    QStringList parts; // kind and fields
};

class ProgramRun {
public:
    // program: a stand-in that starts Quillor (a wrapper), or the program itself.
    // platform: "offscreen", or "xcb" for the test's display.
    ProgramRun(const Installation& inst, int findInterval, const QString& config, const QString& program = QString(),
               const QString& platform = QStringLiteral("offscreen"))
        : inst_(inst), run_(inst, platform)
    {
        inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=%1\n").arg(findInterval));
        inst.execKvo(QStringLiteral("UPDATE Config SET ") + config);
        // The log of this run alone, also when the installation had an earlier one.
        QFile::remove(inst.file(QStringLiteral("status.log")));
        auto env = run_.process().processEnvironment();
        env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
        run_.process().setProcessEnvironment(env);
        run_.start(program);
    }
    ~ProgramRun() { run_.stop(); }

    QList<LogLine> lines() const
    {
        QList<LogLine> out;
        for (const QString& line : QString::fromUtf8(inst_.dir().read(QStringLiteral("status.log"))).split(u'\n')) {
            QStringList parts = line.split(u'\t');
            if (parts.size() < 2)
                continue;
            out.append({parts.takeFirst().toLongLong(), parts});
        }
        return out;
    }
    QStringList tips() const
    {
        QStringList out;
        for (const LogLine& l : lines())
            if (l.parts.value(0) == QLatin1String("tip"))
                out << l.parts.value(2);
        return out;
    }
    QList<QStringList> cards() const
    {
        QList<QStringList> out;
        for (const LogLine& l : lines())
            if (l.parts.value(0) == QLatin1String("card"))
                out << l.parts.mid(1);
        return out;
    }
    // Waits until the status label has shown the text n times in all.
    bool waitForTip(const QString& text, int n = 1, int timeoutMs = 30000) const
    {
        return waitFor([&] { return tips().count(text) >= n; }, timeoutMs);
    }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs || run_.process().state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    // The time of the last tip with this text.
    qint64 lastTipTime(const QString& text) const
    {
        qint64 t = 0;
        for (const LogLine& l : lines())
            if (l.parts.value(0) == QLatin1String("tip") && l.parts.value(2) == text)
                t = l.ms;
        return t;
    }
    const QuillorRun& process() const { return run_; }
    QuillorRun& process() { return run_; }

private:
    const Installation& inst_;
    mutable QuillorRun run_;
};

inline int rows(const Installation& inst, const QString& table)
{
    return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}
