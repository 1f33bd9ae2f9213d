// The real program on the test's display, ended by the signals of a logout
// or a service stop: it closes as through its exit command, with code 0.
#include "programrun.h"

#include "connection.h"
#include "journalfile.h"
#include "query.h"
#include "reading/Kvodb.h"
#include "waituntil.h"
#include "watchfolder.h"
#include "xdotool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>

namespace {

QString integrity(const QString& file)
{
    database::Query q(DatabaseConnectionString(file));
    q.setSql(QStringLiteral("PRAGMA integrity_check"));
    q.open();
    const QString result = q.field(0).asString();
    q.close();
    database::closeIdleConnections();
    return result;
}

bool shown(const QString& title)
{
    return testsupport::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QLatin1Char('^') + title + QLatin1Char('$')})
           == 0;
}

// Sends the signal; the exit code once the program has ended, or what
// QuillorRun::finish gives (-1001 ended by a signal, -1000 still running).
int endBy(ProgramRun& program, int signalNumber, qint64* ms = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.process().process().processId()), signalNumber);
    const int code = program.process().finish(30000);
    if (ms)
        *ms = clock.elapsed();
    return code;
}

TEST(SignalEnd, EachSignalEndsTheProgramThroughItsShutdown)
{
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        SimReader reader("port = 1001\ntrace = yes\n");
        Installation inst;
        inst.execKvo(QStringLiteral("UPDATE Config SET DefPort=0"));
        ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"), QString(), QStringLiteral("xcb"));
        ASSERT_TRUE(program.waitForTip(PutCard));
        qint64 ms = 0;
        EXPECT_EQ(endBy(program, signalNumber, &ms), 0);
        RecordProperty("ms", int(ms));
        // The shutdown ran: the port of the search is stored, the reader
        // closed, the photo file gone.
        EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT DefPort FROM Config")).toInt(), 1001);
        EXPECT_TRUE(reader.calls().join(u'\n').contains(QStringLiteral("SDT_ClosePort(1001)")))
            << reader.calls().join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("photo.bmp"))));
        for (const char* db : {"Kvo.mdb", "KvoDL.mdb"})
            EXPECT_EQ(integrity(QString::fromLatin1(db)), QStringLiteral("ok")) << db;
    }
}

TEST(SignalEnd, ASaveUnderWayIsWhollyStoredOrWhollyAbsent)
{
    // The signal at a range of moments around the save of a read card.
    for (int delayMs : {0, 20, 60, 150}) {
        SCOPED_TRACE(delayMs);
        SimReader reader("port = 1001\n");
        Installation inst;
        ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"), QString(), QStringLiteral("xcb"));
        ASSERT_TRUE(program.waitForTip(PutCard));
        ASSERT_EQ(reader.put(cardText()), 0);
        ASSERT_TRUE(program.waitForTip(QStringLiteral("找到卡，正在读卡...")));
        QThread::msleep(ulong(delayMs));
        EXPECT_EQ(endBy(program, SIGTERM), 0);
        const int records = rows(inst, QStringLiteral("KvoTable"));
        EXPECT_LE(records, 1);
        EXPECT_EQ(rows(inst, QStringLiteral("ReadingDate")), records);
        if (records == 1) {
            EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 姓名 FROM KvoTable")).toString(), QStringLiteral("张三"));
            EXPECT_FALSE(inst.queryKvo(QStringLiteral("SELECT Photo FROM KvoTable")).toByteArray().isEmpty());
        }
        for (const char* db : {"Kvo.mdb", "KvoDL.mdb"})
            EXPECT_EQ(integrity(QString::fromLatin1(db)), QStringLiteral("ok")) << db;
    }
}

TEST(SignalEnd, AnOpenModalFormIsDismissedAndTheShutdownRuns)
{
    using testsupport::xdotool;
    SimReader reader("port = 1001\n");
    Installation inst;
    inst.execKvo(QStringLiteral("UPDATE Config SET DefPort=0"));
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"), QString(), QStringLiteral("xcb"));
    ASSERT_TRUE(program.waitForTip(PutCard));
    std::optional<systemlayer::WindowId> main;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (main = testsupport::windowNamed(QStringLiteral("居民身份证阅读程序"))).has_value(); }, 30000));
    // The settings button, third of the bottom row: its dialog runs modal.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*main), QStringLiteral("234"),
                 QStringLiteral("464"), QStringLiteral("click"), QStringLiteral("1")});
        return testsupport::waitUntil([] { return shown(QStringLiteral("设置")); }, 2000);
    }, 30000));
    EXPECT_EQ(endBy(program, SIGTERM), 0);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT DefPort FROM Config")).toInt(), 1001);
}

// The import command of the history window, driven as a user drives it: the
// history button of the main window, the watch-list group, Ctrl+I; the
// folder chooser is answered with a large folder.
TEST(SignalEnd, AnImportUnderWayIsWhollyPresentOrWhollyAbsent)
{
    using testsupport::xdotool;
    Installation inst;
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=1000\n"));
    testsupport::WatchFolder big;
    big.rows = 150000;
    const QString folder = testsupport::WriteWatchFolder(inst.file(QStringLiteral("import")), big);
    {
        QFile answers(inst.file(QStringLiteral("answers.txt")));
        ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
        answers.write((QStringLiteral("请选择准备导入的核查名单目录\t") + folder + u'\n').toUtf8());
    }
    QuillorRun run(inst, QStringLiteral("xcb"));
    auto env = run.process().processEnvironment();
    env.insert(QStringLiteral("QUILLOR_DIALOG_ANSWERS"), inst.file(QStringLiteral("answers.txt")));
    run.process().setProcessEnvironment(env);
    run.start();

    std::optional<systemlayer::WindowId> main, history;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (main = testsupport::windowNamed(QStringLiteral("居民身份证阅读程序"))).has_value(); }, 30000));
    // The history button, second of the bottom row; then the watch-list
    // group, the last of the history window's left column.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*main), QStringLiteral("144"),
                 QStringLiteral("464"), QStringLiteral("click"), QStringLiteral("1")});
        return (history = testsupport::windowNamed(QStringLiteral("身份证记录"))).has_value();
    }, 30000));
    const QString journal = inst.file(QStringLiteral("KvoDL.mdb-journal"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*history), QStringLiteral("40"),
                 QStringLiteral("524"), QStringLiteral("click"), QStringLiteral("1")});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(*history)});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+i")});
        return testsupport::waitUntil([&] { return testsupport::journalInUse(journal); }, 2000);
    }, 30000)) << run.messages().join(u'\n').toStdString();

    // The import writes: the signal now.
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(run.process().processId()), SIGTERM);
    EXPECT_EQ(run.finish(30000), 0);
    RecordProperty("ms", int(clock.elapsed()));

    const int lists = inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM BLKTable")).toInt();
    RecordProperty("lists", lists);
    EXPECT_LE(lists, 1);
    database::Query q(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")));
    const QStringList tables = database::tableNames(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")));
    if (lists == 1) {
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM [测试名单]"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), big.rows);
    } else {
        EXPECT_FALSE(tables.contains(QStringLiteral("测试名单"))) << tables.join(u' ').toStdString();
    }
    q.close();
    database::closeIdleConnections();
    for (const char* db : {"Kvo.mdb", "KvoDL.mdb"})
        EXPECT_EQ(integrity(QString::fromLatin1(db)), QStringLiteral("ok")) << db;
}

} // namespace
