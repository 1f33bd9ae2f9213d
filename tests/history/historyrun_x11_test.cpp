// The history window of the real program on the test's X display, driven
// by mouse and keyboard as a user drives it: a stored record opened by a
// double-click and printed from its detail dialog (in an environment
// without any printer, so the program warns), and the advanced search's
// rows put in order by dragging one with the mouse.
#include "installation.h"
#include "runprocess.h"

#include "toplevelwindows.h"
#include "waituntil.h"
#include "xdotool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using testsupport::keepShot;
using testsupport::windowNamed;
using testsupport::xdotool;

bool viewable(const QString& title)
{
    const auto id = windowNamed(title);
    return id && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(*id)}) == 0;
}

bool at(systemlayer::WindowId window, int x, int y, const QStringList& then)
{
    return xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                               QString::number(x), QString::number(y)}
                   + then)
           == 0;
}

bool click(systemlayer::WindowId window, int x, int y, int times = 1)
{
    return at(window, x, y,
              {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
               QStringLiteral("80"), QStringLiteral("1")});
}

bool key(const QString& name) { return xdotool({QStringLiteral("key"), name}) == 0; }

// The window once it shows more than black.
QImage shotOf(systemlayer::WindowId window)
{
    QImage shot;
    testsupport::waitUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        return !shot.isNull() && shot.pixel(shot.width() / 2, shot.height() / 2) != qRgb(0, 0, 0);
    });
    return shot;
}

void store(const testsupport::Installation& inst, const char* time, const char* name)
{
    inst.execKvo(QStringLiteral("INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,"
                                "有效结束日期,是否黑名单) VALUES('%1','%2',1,1,'1980-05-07','北京市东城区某某路1号',"
                                "'11010119800507001X','北京市公安局东城分局','2010-05-12','2030-05-12',0)")
                     .arg(QString::fromUtf8(time), QString::fromUtf8(name)));
}

TEST(HistoryRun, ARecordPrintedFromItsDetailAndAdvancedRowsDragged)
{
    testsupport::Installation inst;
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=3600000\n"));
    store(inst, "2024-05-06 10:00:00", "张三");
    store(inst, "2024-05-06 11:00:00", "李四");
    inst.execKvo(QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES(#2024-5-6#)"));

    testsupport::QuillorRun quillor(inst, QStringLiteral("xcb"));
    auto env = quillor.process().processEnvironment();
    // A printing environment of the test's own: no printer at all (the
    // program reads the printing server before anything else could change it).
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
    env.insert(QStringLiteral("QUILLOR_DIALOG_ANSWERS"), inst.file(QStringLiteral("answers.txt")));
    quillor.process().setProcessEnvironment(env);
    quillor.start();
    const auto why = [&] { return quillor.messages().join(u'\n').toStdString(); };

    std::optional<systemlayer::WindowId> main;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (main = systemlayer::findTopLevelWindow(QStringLiteral("TMainForm"), QStringLiteral("居民身份证阅读程序"))).has_value()
               && viewable(QStringLiteral("居民身份证阅读程序"));
    })) << why();
    keepShot(shotOf(*main), QStringLiteral("historyrun-main.png"));

    // 历史记录, the second button of the bottom row.
    std::optional<systemlayer::WindowId> history;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return click(*main, 144, 464) && viewable(QStringLiteral("身份证记录"))
               && (history = windowNamed(QStringLiteral("身份证记录")));
    })) << why();
    keepShot(shotOf(*history), QStringLiteral("historyrun-history.png"));

    // The day by keyboard from the year node: open it, its month, its day.
    ASSERT_TRUE(click(*history, 60, 119));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(key(QStringLiteral("Right")));

    // A double-click on the first row (the newest, 李四) opens its detail beside it.
    std::optional<systemlayer::WindowId> detail;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return click(*history, 330, 117, 2) && viewable(QStringLiteral("身份证详细信息"))
               && (detail = windowNamed(QStringLiteral("身份证详细信息")));
    })) << why();
    keepShot(shotOf(*history), QStringLiteral("historyrun-day.png"));
    keepShot(shotOf(*detail), QStringLiteral("historyrun-detail.png"));

    // 打印: the print dialog of the record; its OK finds no printer.
    std::optional<systemlayer::WindowId> print;
    ASSERT_TRUE(click(*detail, 82, 268));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return viewable(QStringLiteral("打印")) && (print = windowNamed(QStringLiteral("打印")));
    })) << why();
    keepShot(shotOf(*print), QStringLiteral("historyrun-print.png"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    const QString warning = QStringLiteral("warning\t警告\t打印机错误!请检查打印机以及系统打印设置");
    ASSERT_TRUE(testsupport::waitUntil([&] { return quillor.messages().contains(warning); })) << why();

    // 查找, then the advanced group.
    ASSERT_TRUE(viewable(QStringLiteral("身份证记录")));
    ASSERT_TRUE(click(*history, 202, 50));
    ASSERT_TRUE(click(*history, 30, 524));
    // The wheel over a list moves its choice by one entry a turn.
    const auto pick = [&](int x, int y, int turns) {
        return at(*history, x, y,
                  {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns), QStringLiteral("--delay"),
                   QStringLiteral("80"), QStringLiteral("5")});
    };
    // 性别 = 女, 性别 = 男, then OR: in this order the condition is no expression.
    ASSERT_TRUE(pick(233, 164, 3));
    ASSERT_TRUE(click(*history, 233, 249));
    ASSERT_TRUE(pick(233, 220, 1));
    ASSERT_TRUE(click(*history, 233, 249));
    ASSERT_TRUE(pick(177, 280, 1));
    ASSERT_TRUE(click(*history, 288, 280));
    keepShot(shotOf(*history), QStringLiteral("historyrun-rows.png"));

    // OR dragged by its margin onto the second row goes between the two.
    ASSERT_TRUE(at(*history, 26, 391, {QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(at(*history, 26, 381, {}));
    ASSERT_TRUE(at(*history, 26, 371, {QStringLiteral("mouseup"), QStringLiteral("1")}));

    // 开始查找 finds both records; selected and deleted with the Delete key, they go.
    inst.dir().write(QStringLiteral("answers.txt"), QStringLiteral("确实删除选中的2条记录吗？\tyes\n").toUtf8());
    ASSERT_TRUE(click(*history, 177, 516));
    keepShot(shotOf(*history), QStringLiteral("historyrun-found.png"));
    const QString question = QStringLiteral("question\t确认\t确实删除选中的2条记录吗？");
    // The rows come with the fill: until then the list has nothing to delete.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (click(*history, 450, 117) && key(QStringLiteral("ctrl+a")) && key(QStringLiteral("Delete"))
                && quillor.messages().contains(question));
    })) << why();
    // The answer is read by the program after the question was logged.
    EXPECT_TRUE(testsupport::waitUntil([&] { return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM KvoTable")).toInt() == 0; }))
        << why();
    quillor.stop();
}

} // namespace
