// The real program, started as a user starts it, without a display.
#include "registry.h"
#include "runprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Waits until the program is past its named mutex: it writes the registry
// value right after taking it. (Probing the lock itself would race with it.)
bool waitForMutex(const testsupport::QuillorRun& run)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (QFile::exists(run.config().file("quillor/registry")))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST(QuillorRun, SecondCopyEndsSilentlyWith255)
{
    testsupport::Installation inst;
    testsupport::QuillorRun first(inst, "offscreen");
    first.start();
    ASSERT_TRUE(waitForMutex(first));
    testsupport::QuillorRun second(inst, "offscreen");
    // The same runtime folder: the same mutex.
    auto env = second.process().processEnvironment();
    env.insert("XDG_RUNTIME_DIR", first.runtime().path());
    second.process().setProcessEnvironment(env);
    second.start();
    EXPECT_EQ(second.finish(), 255);
    EXPECT_TRUE(second.messages().isEmpty()) << second.messages().join(u'\n').toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
    first.stop();

    // The first copy gave Jet its lock limit on the way.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", first.config().path().toUtf8());
    EXPECT_EQ(systemlayer::registry::readDword(
                  QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Jet 4.0"),
                  QStringLiteral("MaxLocksPerFile")),
              99999999u);
    qputenv("XDG_CONFIG_HOME", old);
}

TEST(QuillorRun, MissingRecordsDatabase)
{
    testsupport::Installation inst;
    QFile::remove(inst.file("Kvo.mdb"));
    testsupport::QuillorRun run(inst, "offscreen");
    run.start();
    EXPECT_EQ(run.finish(), 255);
    EXPECT_EQ(run.messages(), QStringList{QStringLiteral("error\t错误\t证件记录数据库连接失败!点击“确定”退出。")});
}

TEST(QuillorRun, MissingKeyboardHookLibrary)
{
    testsupport::Installation inst;
    // A copy of the program in a folder of its own, without the library beside it.
    testsupport::TempDir bin;
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/quillor", bin.file("quillor")));
    QFile::setPermissions(bin.file("quillor"), QFile::ReadOwner | QFile::ExeOwner);
    testsupport::QuillorRun run(inst, "offscreen");
    run.start(bin.file("quillor"));
    EXPECT_EQ(run.finish(), 1);
    EXPECT_EQ(run.messages(), QStringList{QStringLiteral("none\t居民身份证阅读程序\tKeyboardHook.dll不能加载!程序退出。")});
}
