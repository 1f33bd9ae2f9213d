// The card cycle of the real program on an installation of its own with the
// simulated reader: what it shows (through its status log), what it stores.
#include "installation.h"
#include "runprocess.h"
#include "simreader.h"
#include "watchlists.h"

#include "jpeg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using testsupport::cardText;
using testsupport::Installation;
using testsupport::QuillorRun;
using testsupport::SimReader;

namespace {

// The program's idle text. It shows once after the start and again after each cleared card, so the
// tests count it to tell cycles apart.
const QString PutCard = QStringLiteral("请放卡...");

// One line of the status log, split at its tabs. For a tip, parts holds "tip", a colour and the
// text; for a card, "card" and then its fields.
struct LogLine {
    qint64 ms = 0;
    QStringList parts; // kind and fields
};

// Prepares an installation, starts the program on it and follows it through the log file alone.
// Nothing is cached: each query reads the whole log again, so two calls in a row may give
// different answers.
class ProgramRun {
public:
    // The installation is kept by reference and must outlive this object, so the tests declare it
    // first. Schema, configuration and environment have to be in place before run_.start().
    ProgramRun(const Installation& inst, int findInterval, const QString& config)
        : inst_(inst), run_(inst, QStringLiteral("offscreen"))
    {
        inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=%1\n").arg(findInterval));
        // The text goes into the statement as its SET list, with no WHERE, so it must be valid SQL
        // assignments such as "Auto=True, Clear=2".
        inst.execKvo(QStringLiteral("UPDATE Config SET ") + config);
        // processEnvironment() returns a copy. The added variable reaches the program only because
        // the copy is set back before the start.
        auto env = run_.process().processEnvironment();
        env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
        run_.process().setProcessEnvironment(env);
        run_.start();
    }
    // Also ends the program when a failed ASSERT leaves the test early.
    ~ProgramRun() { run_.stop(); }

    QList<LogLine> lines() const
    {
        QList<LogLine> out;
        for (const QString& line : QString::fromUtf8(inst_.dir().read(QStringLiteral("status.log"))).split(u'\n')) {
            QStringList parts = line.split(u'\t');
            // The piece after the last newline is empty and has no tab, so it is dropped here.
            if (parts.size() < 2)
                continue;
            // Braced initialisers are evaluated left to right: the time is taken off first, then
            // the shortened list is copied, which puts the kind at index 0.
            out.append({parts.takeFirst().toLongLong(), parts});
        }
        return out;
    }
    QStringList tips() const
    {
        QStringList out;
        // value() gives an empty string for a missing field, so a short line does no harm.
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
        // Without the kind, index 0 is the card's first field.
        return out;
    }
    // Waits until the status label has shown the text n times in all.
    bool waitForTip(const QString& text, int n = 1, int timeoutMs = 30000) const
    {
        // Counts from the start of the log, so a tip already replaced by another still counts. For
        // a second showing pass 2, not 1.
        return waitFor([&] { return tips().count(text) >= n; }, timeoutMs);
    }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) const
    {
        QElapsedTimer clock;
        clock.start();
        // The condition is tested before the deadline and the process state, so a result already
        // in the log counts even if the program has just ended.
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
        // Stays 0 when the text was never shown; a later match overwrites an earlier one.
        qint64 t = 0;
        for (const LogLine& l : lines())
            if (l.parts.value(0) == QLatin1String("tip") && l.parts.value(2) == text)
                t = l.ms;
        return t;
    }
    const QuillorRun& process() const { return run_; }

private:
    const Installation& inst_;
    // Mutable so that the const waiting methods can ask for the process and its state.
    mutable QuillorRun run_;
};

int rows(const Installation& inst, const QString& table)
{
    return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

TEST(CycleRun, CardIsReadShownSavedOnceAndClearedAfterRemoval)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=2, SInterval=5"));
    ASSERT_TRUE(program.waitForTip(PutCard));

    ASSERT_EQ(reader.put(cardText({{QStringLiteral("newaddress"), QStringLiteral("北京市 朝阳区 1号")}})), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("保存成功，请重新放卡!")));
    ASSERT_EQ(program.cards().size(), 1);
    // Thirteen data fields, then three flags. The new address was laid with spaces and is expected
    // without them. save=0 stands here although the automatic save succeeded, so it does not mean
    // "not stored".
    EXPECT_EQ(program.cards()[0],
              (QStringList{"公民身份号码", "张三", "男", "汉", "1985", "03", "07", "北京市东城区景山前街4号",
                           "110101198503071235", "北京市公安局东城分局", "2010.05.01-2030.05.01",
                           "0000000000000000", "北京市朝阳区1号", "save=0", "print=1", "newaddress=1"}));
    EXPECT_TRUE(program.tips().contains(QStringLiteral("读卡成功")));
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 1);
    EXPECT_EQ(rows(inst, QStringLiteral("ReadingDate")), 1);
    const QImage photo = jpeg::decode(inst.queryKvo(QStringLiteral("SELECT Photo FROM KvoTable")).toByteArray());
    EXPECT_EQ(photo.size(), QSize(102, 126));

    // It stays on the reader: not read again.
    QThread::msleep(1500);
    // The pause covers fifteen find intervals of 100 ms; a second read would have logged this tip
    // again.
    EXPECT_EQ(program.tips().count(QStringLiteral("找到卡，正在读卡...")), 1);

    // Taken before the removal, so the measured time can only be longer than the real one and the
    // lower bound holds.
    const qint64 removed = QDateTime::currentMSecsSinceEpoch();
    const int putCards = program.tips().count(PutCard);
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(program.waitForTip(PutCard, putCards + 1));
    // Shown for Clear seconds after the removal was noticed (within a watch
    // interval), well before the timer's own 10 s; the slack is a busy machine's.
    EXPECT_GE(program.lastTipTime(PutCard) - removed, 2000);
    // The bound is 7500 ms, which still tells this clearing from one by the 10 s timer.
    EXPECT_LT(program.lastTipTime(PutCard) - removed, 2000 + 500 + 5000);

    // Laid again within SInterval: read and shown, not stored again.
    ASSERT_EQ(reader.put(cardText()), 0);
    // Tips are compared whole, so the plain "读卡成功" of the first read does not satisfy this wait.
    ASSERT_TRUE(program.waitForTip(QStringLiteral("读卡成功，请重新放卡")));
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 1);
    EXPECT_TRUE(program.process().messages().isEmpty()) << program.process().messages().join(u'\n').toStdString();
}

TEST(CycleRun, AfterTheIntervalTheSameCardIsSavedAgain)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    // SInterval 0: only a read within the same second is skipped.
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=0"));
    ASSERT_TRUE(program.waitForTip(PutCard));
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("保存成功，请重新放卡!")));
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(program.waitForTip(PutCard, 2));
    // Moves the next read out of the second of the first one, which SInterval=0 would still skip.
    QThread::msleep(1000);
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("保存成功，请重新放卡!"), 2));
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 2);
}

TEST(CycleRun, FourFindErrorsReconnect)
{
    SimReader reader("port = 1001\nvendor = yes\n");
    Installation inst;
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
    ASSERT_TRUE(program.waitForTip(PutCard));
    ASSERT_EQ(reader.command({QStringLiteral("inject"), QStringLiteral("finderror"), QStringLiteral("4")}), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("设备错误，稍候重连...")));
    // A new port search three seconds later finds the reader again.
    ASSERT_TRUE(program.waitForTip(QStringLiteral("正在连接设备，请稍候..."), 2));
    ASSERT_TRUE(program.waitForTip(PutCard, 2));
    const QStringList tips = program.tips();
    const qsizetype dropped = tips.indexOf(QStringLiteral("设备错误，稍候重连..."));
    // Compares everything logged since the error, so an extra retry or an unexpected text in
    // between fails too.
    EXPECT_EQ(tips.mid(dropped), (QStringList{"设备错误，稍候重连...", "正在连接设备，请稍候...", PutCard}));
    // Cards are read again after the reconnection.
    ASSERT_EQ(reader.put(cardText()), 0);
    EXPECT_TRUE(program.waitForTip(QStringLiteral("保存成功，请重新放卡!")));
}

TEST(CycleRun, OtherCardShowsItsBytesAndIsNotStored)
{
    SimReader reader("port = 1001\nvendor = yes\n");
    Installation inst;
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
    ASSERT_TRUE(program.waitForTip(PutCard));
    ASSERT_EQ(reader.put("kind = other\ndata = 01 AB\n"), 0);
    ASSERT_TRUE(program.waitFor([&] { return !program.cards().isEmpty(); }));
    // The bytes 01 AB appear in decimal and then in hex: 0x01 is 1 and 0xAB is 171. They take the
    // place of the identity number.
    EXPECT_EQ(program.cards()[0],
              (QStringList{"A卡号码", "", "", "", "", "", "", "", "1-171(01-AB)", "", "", "", "", "save=0", "print=0",
                           "newaddress=0"}));
    EXPECT_EQ(program.tips().last(), QStringLiteral("读卡成功"));
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(program.waitForTip(PutCard, 2));
    // Checked after the removal has been shown, when this card's cycle is over.
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 0);
}

TEST(CycleRun, EachPhotoDecoderFailureShowsItsText)
{
    struct Case {
        int code;
        const char* tip;
        bool findingGoesOn;
    };
    // Code 0 counts as a failure here as well, and -5 is the one code after which finding goes on.
    const Case cases[] = {
        {0, "相片解码错误", false},   {-1, "相片解码错误", false},  {-2, "wlt文件后缀错误", false},
        {-3, "wlt文件打开错误", false}, {-4, "wlt文件格式错误", false}, {-6, "设备连接错误", false},
        {-5, "调用错误", true},
    };
    // Each code gets its own reader, installation and program, since most of them stop the finding
    // for good. A failed ASSERT ends the whole test, leaving the later codes untried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SimReader reader("port = 1001\ndecoder = " + QByteArray::number(c.code) + "\ntrace = yes\n");
        Installation inst;
        ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
        ASSERT_TRUE(program.waitForTip(PutCard));
        ASSERT_EQ(reader.put(cardText()), 0);
        ASSERT_TRUE(program.waitForTip(QString::fromUtf8(c.tip)));
        // Stopped: no more finds; otherwise finding goes on (and reads again).
        const auto finds = [&] { return reader.calls().filter(QStringLiteral("SDT_StartFindIDCard")).size(); };
        // Counted once the failure text is shown, so the finds that led to the card are not
        // mistaken for new ones.
        const qsizetype before = finds();
        if (c.findingGoesOn) {
            EXPECT_TRUE(program.waitFor([&] { return finds() > before; }));
        } else {
            QThread::msleep(600); // six find intervals
            EXPECT_EQ(finds(), before);
        }
        EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 0);
    }
}

TEST(CycleRun, RecordLimit)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    // 199998 records: doubled up from one.
    inst.execKvo(QStringLiteral("INSERT INTO KvoTable(姓名) VALUES('x')"));
    int count = 1;
    // Seventeen doublings give 131072; the next would be 262144, so the loop stops and the
    // statement after it adds the missing 68926.
    while (count * 2 <= 199998) {
        inst.execKvo(QStringLiteral("INSERT INTO KvoTable(姓名) SELECT 姓名 FROM KvoTable"));
        count *= 2;
    }
    inst.execKvo(QStringLiteral("INSERT INTO KvoTable(姓名) SELECT TOP %1 姓名 FROM KvoTable").arg(199998 - count));
    ASSERT_EQ(rows(inst, QStringLiteral("KvoTable")), 199998);

    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
    ASSERT_TRUE(program.waitForTip(PutCard, 1, 60000));
    // Three different numbers, so that no card is skipped as the same one laid again within
    // SInterval.
    const QString ids[] = {QStringLiteral("110101198503071235"), QStringLiteral("110101198503072011"),
                           QStringLiteral("110101198503073012")};
    // The first two saves bring the table to 199999 and 200000 records; the third finds it full.
    const char* expected[] = {"保存成功，请重新放卡!", "保存成功，请重新放卡!", "记录数超过上限，不保存"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(reader.put(cardText({{QStringLiteral("id"), ids[i]}})), 0);
        // Past the texts of the read and the watch-list check.
        const QStringList passing{QStringLiteral("读卡成功"), QStringLiteral("找到卡，正在读卡..."),
                                  QStringLiteral("正在比对核查名单...")};
        // The count shows that this card's read has begun. Without it, the idle text left from the
        // round before would pass as the outcome.
        ASSERT_TRUE(program.waitFor([&] { return program.tips().count(QStringLiteral("找到卡，正在读卡...")) == i + 1
                                                 && !passing.contains(program.tips().last()); }));
        EXPECT_EQ(program.tips().last(), QString::fromUtf8(expected[i]));
        ASSERT_EQ(reader.remove(), 0);
        // Once from the start and once for each removal so far: 2 in the first round, 4 in the
        // last.
        ASSERT_TRUE(program.waitForTip(PutCard, i + 2));
    }
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 200000);
}

TEST(CycleRun, ACardOnAWatchListIsShownRedAndStoredAsListed)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    // Listed before the program starts. The second row has the name and number of the card laid
    // below, the first belongs to someone else.
    testsupport::addWatchList({.table = QStringLiteral("在逃人员"), .idPriority = 1, .namePriority = 1,
                               .rows = {{QStringLiteral("李四"), QStringLiteral("110101197001010013")},
                                        {QStringLiteral("张三"), QStringLiteral("110101198503071235")}}});
    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
    ASSERT_TRUE(program.waitForTip(PutCard));

    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("保存成功！此证在核查名单内！")));
    QStringList redTips;
    for (const LogLine& l : program.lines())
        if (l.parts.value(0) == QLatin1String("tip") && l.parts.value(1) == QLatin1String("red"))
            redTips << l.parts.value(2);
    // The whole list is compared: the finding and the save are shown in red, and no other tip is.
    EXPECT_EQ(redTips, (QStringList{QStringLiteral("此证在核查名单内！"), QStringLiteral("保存成功！此证在核查名单内！")}));
    const QStringList tips = program.tips();
    EXPECT_LT(tips.indexOf(QStringLiteral("正在比对核查名单...")), tips.indexOf(QStringLiteral("此证在核查名单内！")));
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 1);
    // The count above makes sure that this single value comes from the card's own record.
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 是否黑名单 FROM KvoTable")).toInt(), 1);
}

} // namespace
