// The compaction program's window, as Quillor looks for it.
#include "connection.h"
#include "connectionstring.h"
#include "query.h"
#include "setup.h"
#include "testdir.h"
#include "toplevelwindows.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

// Runs the real program as a child process and uses a held write lock to keep it alive long enough
// for its window to be found.
TEST(CompressWindow, ExistsWhileTheProgramRuns)
{
    testsupport::TempDir dir;
    database::setup::createInstallation(dir.path());
    dir.write("compress.txt", "H");
    const QString kvo = database::jetConnectionString(dir.file("Kvo.mdb"), QStringLiteral("kestrel817"));
    const QString title = QStringLiteral("Kvo520数据库管理工具");

    // A write held open keeps the compaction waiting.
    auto hold = std::make_unique<database::Transaction>(kvo);
    database::Query q(kvo);
    q.setSql(QStringLiteral("UPDATE Config SET DefPort=3"));
    q.execSql();

    QProcess compress;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLOR_HOME", dir.path());
    // The window has to be a real X11 one, since it is looked up by class and title from another
    // process.
    env.insert("QT_QPA_PLATFORM", "xcb");
    compress.setProcessEnvironment(env);
    compress.start(testsupport::binDir() + "/compress", {});
    ASSERT_TRUE(compress.waitForStarted());
    std::optional<systemlayer::WindowId> window;
    QDeadlineTimer deadline(30000);
    while (!window && !deadline.hasExpired()) {
        window = systemlayer::findTopLevelWindow("TCompressForm", title);
        QThread::msleep(50);
    }
    EXPECT_TRUE(window);
    // Still running shows that the program waits for the lock and has not given up or finished.
    EXPECT_EQ(compress.state(), QProcess::Running);

    // The lock must go before the wait below: commit ends the write, reset drops the transaction
    // and the pooled connection is closed. Otherwise the child would stay blocked.
    hold->commit();
    hold.reset();
    database::closeIdleConnections();
    ASSERT_TRUE(compress.waitForFinished(40000));
    EXPECT_EQ(compress.exitCode(), 0);
    EXPECT_FALSE(systemlayer::findTopLevelWindow("TCompressForm", title));
    EXPECT_FALSE(QFileInfo::exists(dir.file("compress.txt")));
}
