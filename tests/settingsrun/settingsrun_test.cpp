// The settings of schema.ini as the real program takes them at its start:
// the security-module and card-number modes and the beep choice change
// what the card cycle does with a card laid on the simulated reader.
#include "installation.h"
#include "runprocess.h"
#include "simreader.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using testsupport::cardText;
using testsupport::Installation;
using testsupport::QuillorRun;
using testsupport::SimReader;

namespace {

bool waitFor(const QuillorRun& run, const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs || const_cast<QuillorRun&>(run).process().state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The status texts the program showed, from its status log.
QStringList tips(const Installation& inst)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(inst.dir().read(QStringLiteral("status.log"))).split(u'\n')) {
        const QStringList parts = line.split(u'\t');
        if (parts.value(1) == QLatin1String("tip"))
            out << parts.value(3);
    }
    return out;
}

QStringList callNames(const SimReader& reader)
{
    QStringList out;
    for (const QString& c : reader.calls())
        out << c.section(u'(', 0, 0);
    return out;
}

struct ProgramRun {
    ProgramRun(const Installation& inst, const QString& settings) : program(inst, QStringLiteral("offscreen"))
    {
        inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=100\n") + settings);
        inst.execKvo(QStringLiteral("UPDATE Config SET Auto=True, Clear=0, SInterval=5"));
        auto env = program.process().processEnvironment();
        env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
        program.process().setProcessEnvironment(env);
        program.start();
    }
    ~ProgramRun() { program.stop(); }
    QuillorRun program;
};

int records(const Installation& inst)
{
    return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM KvoTable")).toInt();
}

TEST(SettingsAtStart, SecurityModuleModeReadsAndSavesTheCard)
{
    SimReader reader("port = 1001\ntrace = yes\n");
    Installation inst;
    ProgramRun run(inst, QStringLiteral("[SAM]\nHas=1\n[Beep]\nBeepType=1\n"));
    ASSERT_TRUE(waitFor(run.program, [&] { return tips(inst).contains(QStringLiteral("请放卡...")); }));
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(waitFor(run.program, [&] { return tips(inst).contains(QStringLiteral("保存成功，请重新放卡!")); }));
    EXPECT_EQ(records(inst), 1);
    const QStringList calls = callNames(reader);
    EXPECT_TRUE(calls.contains(QStringLiteral("SDT_StartFindIDCard")));
    EXPECT_TRUE(calls.contains(QStringLiteral("SDT_ReadBaseMsg")));
    // The speaker choice puts the reader into its beeping mode.
    EXPECT_FALSE(reader.calls().filter(QStringLiteral("Varnel_SetNewVersion(0)")).isEmpty());
    EXPECT_TRUE(reader.calls().filter(QStringLiteral("Varnel_SetNewVersion(1)")).isEmpty());
}

TEST(SettingsAtStart, CardNumberModeShowsTheSerialAndStoresNothing)
{
    // Card numbers are read on the port any reader answers or a serial one.
    SimReader reader("port = 8159\ntrace = yes\n");
    Installation inst;
    ProgramRun run(inst, QStringLiteral("[SAM]\nHas=2\n[Beep]\nBeepType=2\n"));
    ASSERT_TRUE(waitFor(run.program, [&] { return tips(inst).contains(QStringLiteral("请放卡...")); }));
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("serial"), QStringLiteral("0123456789ABCDEF")}})), 0);
    ASSERT_TRUE(waitFor(run.program, [&] { return tips(inst).contains(QStringLiteral("读卡成功")); }));
    const QStringList calls = callNames(reader);
    EXPECT_TRUE(calls.contains(QStringLiteral("ReadIINSNDN")));
    EXPECT_FALSE(calls.contains(QStringLiteral("SDT_StartFindIDCard")));
    EXPECT_FALSE(calls.contains(QStringLiteral("SDT_ReadBaseMsg")));
    EXPECT_EQ(records(inst), 0);
    // The silent choice: the reader's own mode, never the beeping one.
    EXPECT_FALSE(reader.calls().filter(QStringLiteral("Varnel_SetNewVersion(1)")).isEmpty());
    EXPECT_TRUE(reader.calls().filter(QStringLiteral("Varnel_SetNewVersion(0)")).isEmpty());
}

} // namespace
