// The history window of the real program under X, driven by pointer clicks
// and keys as a user gives them: days and watch lists chosen in their trees,
// the pages of a list, both searches entered and left again. What the
// windows hold is read from the program's window-state file.
#include "installation.h"
#include "runprocess.h"
#include "waituntil.h"
#include "watchlists.h"
#include "windowstate.h"
#include "xdotool.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

// Starts the real program under X and works its history window with clicks and keys, then checks
// what the program writes to its window-state file and, in places, the colours on the screen.
// Tests add their records and lists before start(), which opens the window from the main one. The
// program answers in its own time, so until() rereads the file until a condition holds; direct
// reads of state use the reading the last wait left. PrintTo sits in the global namespace beside
// QString, where gtest finds it to print texts readably.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::clickAt;
using testsupport::pressKeys;
using testsupport::typeText;

const QString Main = QStringLiteral("TMainForm");
const QString History = QStringLiteral("THistoryForm");
// The list's background in both search modes; in the browse modes it is white. The tests tell the
// modes apart on the screen by it.
const QColor SkyBlue(0xa6, 0xca, 0xf0);

// Every test gets an installation and a program run of its own. The click helpers wait until their
// target is reported, then click it, and return false if it does not turn up, so callers wrap them
// in ASSERT_TRUE.
class HistoryClicks : public ::testing::Test {
protected:
    // realDialogs: Qt's own message boxes and choosers are shown, not logged.
    void start(bool realDialogs = false)
    {
        inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=500\n"));
        quillor.emplace(inst, QStringLiteral("xcb"));
        // processEnvironment() returns a copy, so the changed one has to be set back, and that
        // before start(): a running process no longer takes it up.
        auto env = quillor->process().processEnvironment();
        env.insert(QStringLiteral("QUILLOR_WINDOW_STATE"), inst.file(QStringLiteral("windows.txt")));
        if (realDialogs)
            env.remove(QStringLiteral("QUILLOR_DIALOG_LOG"));
        quillor->process().setProcessEnvironment(env);
        quillor->start();
        // The browse button of the main window opens the history window.
        ASSERT_TRUE(until([&] { return state.widgetRect(Main, QStringLiteral("BrowseButton")).has_value(); }));
        ASSERT_TRUE(until([&] { return state.line({QStringLiteral("widget"), Main, QStringLiteral("BrowseButton"), QStringLiteral("QToolButton"), QStringLiteral("1"), QStringLiteral("1")}).has_value(); }));
        ASSERT_TRUE(clickAt(*state.widgetRect(Main, QStringLiteral("BrowseButton"))));
        ASSERT_TRUE(until([&] { return state.windowRect(History).has_value(); }));
        // Keys go to the window that has the focus, so the history window, found by its exact
        // title, is given it. The command fails as long as no window bears that title, hence the
        // retries; --sync waits until the focus has moved.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return testsupport::xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^身份证记录$"),
                                         QStringLiteral("windowfocus"), QStringLiteral("--sync")})
                   == 0;
        }));
    }
    // Runs after a failed assertion too, so the program does not outlive its test. quillor is
    // empty when start() did not get as far as creating it.
    void TearDown() override
    {
        if (quillor)
            quillor->stop();
    }

    // Waits until the condition holds on a fresh reading of the windows.
    bool until(const std::function<bool()>& condition)
    {
        // The refresh has to come inside the loop: without it the condition would look at the same
        // old reading each time. The last reading stays in state for the checks that follow.
        return testsupport::waitUntil([&] {
            state.refresh();
            return condition();
        }, 8000);
    }
    // Reports the status found next to the one wanted, which a bare EXPECT_TRUE on the result
    // could not show. The result is returned as well, so a test can stop on it with ASSERT_TRUE.
    bool statusIs(const QString& text)
    {
        const bool ok = until([&] { return status() == text; });
        if (!ok)
            ADD_FAILURE() << "status " << status().toStdString() << ", wanted " << text.toStdString();
        return ok;
    }
    QString status() const { return state.text(History, QStringLiteral("StatusPanel0")); }
    // The path joins the captions from the root down with "/", as in 2025年/06月/21日. A node has a
    // rectangle to click once its parents are open; two clicks open a branch.
    bool clickNode(const QString& tree, const QString& path, int clicks = 1)
    {
        if (!until([&] { return state.nodeRect(History, tree, path).has_value(); }))
            return false;
        return clickAt(*state.nodeRect(History, tree, path), clicks);
    }
    // Waits for the command to be enabled as well as shown, since a click on a disabled one would
    // do nothing and the test would fail later, further from the cause.
    bool clickAction(const QString& action)
    {
        if (!until([&] { return state.actionShown(History, action) && state.actionEnabled(History, action); }))
            return false;
        return clickAt(*state.actionRect(History, action));
    }
    // Near the left end: a check box takes clicks on its box and caption only.
    bool clickWidget(const QString& widget)
    {
        if (!until([&] { return state.widgetRect(History, widget).has_value(); }))
            return false;
        // Clicks 8 pixels in from the left at half height, or in the middle of a widget narrower
        // than 16: a width of 10 gives 5.
        const QRect r = *state.widgetRect(History, widget);
        return clickAt(QRect(r.left() + std::min(8, r.width() / 2), r.center().y(), 1, 1));
    }
    bool clickGroup(const QString& caption)
    {
        if (!until([&] { return state.groupRect(History, caption).has_value(); }))
            return false;
        return clickAt(*state.groupRect(History, caption));
    }
    // The colour of the list in its middle, where an empty list shows no row.
    QColor listColour()
    {
        // The place comes from the last reading, the colour from the screen itself. A list that is
        // not reported gives an invalid colour, which equals neither SkyBlue nor white, so a
        // waiting test goes on waiting.
        const auto r = state.widgetRect(History, QStringLiteral("RecsListView"));
        return r ? testsupport::screenColour(r->center()) : QColor();
    }
    void shot(const QString& name) { testsupport::keepShot(testsupport::screenShot(), name); }

    // The order of these members counts: state takes its path from inst and so must come after it.
    // They are destroyed in reverse, so the program run goes before the installation it works on.
    testsupport::Installation inst;
    std::optional<testsupport::QuillorRun> quillor;
    testsupport::WindowState state{inst.file(QStringLiteral("windows.txt"))};
};

// Adds one card record and sees to it that its day is listed in ReadingDate. The name and the
// number vary from record to record; the other personal data are the same for all.
void addRecord(const testsupport::Installation& inst, const QString& time, const QString& name, const QString& code)
{
    inst.execKvo(QStringLiteral("INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,"
                                "有效结束日期,是否黑名单) VALUES('%1','%2',1,1,'1980-05-07','北京市东城区景山前街4号','%3',"
                                "'北京市公安局东城分局','2005-03-07','2025-03-07',0)")
                     .arg(time, name, code));
    // The first ten characters are the date: "2025-06-22 10:00:00" gives 2025-06-22. The count
    // keeps a day from being entered twice when it has several records, as the 22nd has below.
    const QString day = time.left(10);
    if (inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate = #%1#").arg(day)).toInt() == 0)
        inst.execKvo(QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES(#%1#)").arg(day));
}

TEST_F(HistoryClicks, DayNodesByMouseAndKeyAndTheRoadBackFromSearch)
{
    // One record on the 21st and two on the 22nd, so the counts in the status tell the days apart.
    // All three numbers begin with 1101, which the search further down relies on.
    addRecord(inst, QStringLiteral("2025-06-21 09:10:11"), QStringLiteral("张三"), QStringLiteral("110101198005070011"));
    addRecord(inst, QStringLiteral("2025-06-22 10:00:00"), QStringLiteral("李四"), QStringLiteral("110101198005070038"));
    addRecord(inst, QStringLiteral("2025-06-22 11:00:00"), QStringLiteral("王五"), QStringLiteral("110101198005070054"));
    start();
    // An ASSERT that fails inside start() leaves just start(), so the test has to ask for itself
    // whether to go on.
    ASSERT_FALSE(HasFatalFailure());

    // Centred on the 1280 x 1024 screen.
    const QRect window = *state.windowRect(History);
    // Half of 1280 is 640 and half of 1024 is 512; two pixels of leeway take up the rounding.
    EXPECT_LE(std::abs(window.center().x() - 640), 2) << window.x() << "," << window.y();
    EXPECT_LE(std::abs(window.center().y() - 512), 2) << window.x() << "," << window.y();

    const QString tree = QStringLiteral("FileTree");
    ASSERT_TRUE(statusIs(QStringLiteral("2025年")));
    // The branches are opened from the top down, because a node below a closed one has no place on
    // the screen to click.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("2025年"), 2));
    ASSERT_TRUE(clickNode(tree, QStringLiteral("2025年/06月"), 2));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月")));

    // A day clicked shows its rows.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("2025年/06月/21日")));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月21日共有1条证件记录")));
    EXPECT_TRUE(until([&] { return state.rowCount(History, QStringLiteral("RecsListView")) == 1; }));
    EXPECT_TRUE(state.rowCells(History, QStringLiteral("RecsListView"), 0).contains(QStringLiteral("张三")))
        << state.rowCells(History, QStringLiteral("RecsListView"), 0).toStdString();
    EXPECT_EQ(state.header(History, QStringLiteral("RecsListView")), QStringLiteral("读证时间|姓名|性别|民族|出生日期"));
    // The commands a listed day leaves: printing on, export only with a row chosen.
    EXPECT_TRUE(until([&] { return state.actionEnabled(History, QStringLiteral("PrintToolButton"))
                                   && !state.actionEnabled(History, QStringLiteral("ExportToolButton")); }));
    ASSERT_TRUE(clickNode(tree, QStringLiteral("2025年/06月/22日")));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月22日共有2条证件记录")));
    EXPECT_TRUE(until([&] { return state.rowCount(History, QStringLiteral("RecsListView")) == 2; }));
    // A row chosen by mouse, then by key, numbers the status after its day.
    ASSERT_TRUE(until([&] { return state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("0")}).has_value(); }));
    const auto rowLine = *state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("0")});
    // Fields 5 and 6 of the row's line are its position within the window, 7 and 8 its width and
    // height. Adding the window's corner gives screen coordinates; the click lands 20 pixels in,
    // at half the row's height.
    ASSERT_TRUE(clickAt(QRect(window.topLeft() + QPoint(rowLine.value(5).toInt() + 20, rowLine.value(6).toInt() + rowLine.value(8).toInt() / 2), QSize(1, 1))));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月22日共有2条证件记录，第1条记录")));
    EXPECT_TRUE(until([&] { return state.actionEnabled(History, QStringLiteral("ExportToolButton"))
                                   && state.actionEnabled(History, QStringLiteral("PrintToolButton")); }));
    // The click on the row gave the list the keyboard, so Down moves the choice from the first row
    // to the second.
    ASSERT_TRUE(pressKeys({QStringLiteral("Down")}));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月22日共有2条证件记录，第2条记录")));
    shot(QStringLiteral("history-day.png"));
    // The rows are drawn on the screen once the fill has let the window draw:
    // the second row, chosen, shows its text on the highlight.
    ASSERT_TRUE(until([&] { return state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("1")}).has_value(); }));
    const auto second = *state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("1")});
    const QRect secondRow(window.topLeft() + QPoint(second.value(5).toInt(), second.value(6).toInt()),
                          QSize(second.value(7).toInt(), second.value(8).toInt()));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // A new picture in each round, read along the middle of the row and two pixels clear of
        // its ends. A row that is blank so far shows too few colours, and the wait goes on.
        const QImage screen = testsupport::screenShot();
        QSet<QRgb> colours;
        for (int x = secondRow.left() + 2; x < secondRow.right() - 2; ++x)
            colours.insert(screen.pixel(x, secondRow.center().y()));
        return colours.size() >= 3; // highlight, text and its edges
    })) << secondRow.x() << "," << secondRow.y() << " " << secondRow.width() << "x" << secondRow.height();

    // And by key.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("2025年/06月/22日")));
    ASSERT_TRUE(pressKeys({QStringLiteral("Up")}));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月21日共有1条证件记录")));
    ASSERT_TRUE(pressKeys({QStringLiteral("Up")}));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月")));
    // A month has no rows of its own, so the list must be emptied and not keep those of the day
    // left.
    EXPECT_TRUE(until([&] { return state.rowCount(History, QStringLiteral("RecsListView")) == 0; }));
    ASSERT_TRUE(pressKeys({QStringLiteral("Down")}));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月21日共有1条证件记录")));

    // The record search, run once, and the way back to the tree.
    ASSERT_TRUE(clickAction(QStringLiteral("SearchToolButton")));
    EXPECT_TRUE(statusIs(QStringLiteral("查找就绪")));
    EXPECT_TRUE(until([&] { return state.shown(History, QStringLiteral("SearchPage")) && !state.shown(History, tree); }));
    EXPECT_FALSE(state.actionShown(History, QStringLiteral("SearchToolButton")));
    // Shows that the list is empty as well as coloured: its middle would otherwise lie on the rows
    // of the day before.
    EXPECT_TRUE(until([&] { return listColour() == SkyBlue; })) << listColour().name().toStdString();
    ASSERT_TRUE(clickWidget(QStringLiteral("SearchCodeCheckBox")));
    ASSERT_TRUE(clickWidget(QStringLiteral("SearchCodeEdit")));
    ASSERT_TRUE(typeText(QStringLiteral("1101")));
    // Waits for all the typed characters to arrive; pressing the button earlier could search for
    // part of the number.
    ASSERT_TRUE(until([&] { return state.text(History, QStringLiteral("SearchCodeEdit")) == QLatin1String("1101"); }));
    ASSERT_TRUE(clickWidget(QStringLiteral("ToSearchButton")));
    EXPECT_TRUE(statusIs(QStringLiteral("共查找到3条证件记录")));
    EXPECT_TRUE(until([&] { return state.rowCount(History, QStringLiteral("RecsListView")) == 3; }));
    shot(QStringLiteral("history-search.png"));
    // The arrow keys had moved on to the 21st since, yet the window returns to the 22nd: the last
    // click decides, not the last node reached by key.
    ASSERT_TRUE(clickAction(QStringLiteral("ReturnToolButton")));
    // Back on the day last clicked, with the tree and the commands of the browse mode.
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月22日共有2条证件记录")));
    EXPECT_TRUE(until([&] { return state.shown(History, tree) && !state.shown(History, QStringLiteral("SearchPage")); }));
    EXPECT_TRUE(until([&] { return state.actionShown(History, QStringLiteral("SearchToolButton"))
                                   && state.actionEnabled(History, QStringLiteral("SearchToolButton")); }));
    EXPECT_EQ(state.actionHint(History, QStringLiteral("ReturnToolButton")), QStringLiteral("返回到读卡验证窗口"));
    EXPECT_TRUE(until([&] { return state.rowCount(History, QStringLiteral("RecsListView")) == 2; }));
    EXPECT_TRUE(until([&] { return listColour() == QColor(Qt::white); })) << listColour().name().toStdString();
    // Entered and left without a search.
    ASSERT_TRUE(clickAction(QStringLiteral("SearchToolButton")));
    // The second round checks that leaving also restores the day when there is no result to clear
    // away.
    EXPECT_TRUE(statusIs(QStringLiteral("查找就绪")));
    ASSERT_TRUE(clickAction(QStringLiteral("ReturnToolButton")));
    EXPECT_TRUE(statusIs(QStringLiteral("2025年06月22日共有2条证件记录")));
}

TEST_F(HistoryClicks, QtsOwnChooserSpeaksChinese)
{
    addRecord(inst, QStringLiteral("2025-06-21 09:10:11"), QStringLiteral("张三"), QStringLiteral("110101198005070011"));
    // With the dialog log in force the chooser would be logged and not shown, and there would be
    // no window whose labels could be read.
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clickNode(QStringLiteral("FileTree"), QStringLiteral("2025年"), 2));
    ASSERT_TRUE(clickNode(QStringLiteral("FileTree"), QStringLiteral("2025年/06月"), 2));
    ASSERT_TRUE(clickNode(QStringLiteral("FileTree"), QStringLiteral("2025年/06月/21日")));
    ASSERT_TRUE(until([&] { return state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("0")}).has_value(); }));
    const QRect window = *state.windowRect(History);
    const auto rowLine = *state.line({QStringLiteral("row"), History, QStringLiteral("RecsListView"), QStringLiteral("0")});
    // A row has to be chosen first, because the export command is off without one and clickAction
    // would wait for it in vain.
    ASSERT_TRUE(clickAt(QRect(window.topLeft() + QPoint(rowLine.value(5).toInt() + 20, rowLine.value(6).toInt() + rowLine.value(8).toInt() / 2), QSize(1, 1))));

    const QString chooser = QStringLiteral("QFileDialog");
    ASSERT_TRUE(clickAction(QStringLiteral("ExportToolButton")));
    // Just the beginning is compared, so whatever the label has after the word does not matter.
    EXPECT_TRUE(until([&] { return state.text(chooser, QStringLiteral("fileNameLabel")).startsWith(QStringLiteral("文件名称")); }))
        << state.text(chooser, QStringLiteral("fileNameLabel")).toStdString();
    EXPECT_TRUE(state.text(chooser, QStringLiteral("lookInLabel")).startsWith(QStringLiteral("查找范围")))
        << state.text(chooser, QStringLiteral("lookInLabel")).toStdString();
    shot(QStringLiteral("history-chooser.png"));
    // Escape cancels the chooser, so the test ends without an export.
    ASSERT_TRUE(pressKeys({QStringLiteral("Escape")}));
    EXPECT_TRUE(until([&] { return !state.windowRect(chooser).has_value(); }));
}

TEST_F(HistoryClicks, WatchListsChosenPagedSearchedAndLeft)
{
    // 150 rows make two pages and 250 make three, so the page count tells which list is shown.
    for (const auto& [table, count] : {std::pair{QStringLiteral("甲名单"), 150}, std::pair{QStringLiteral("乙名单"), 250}}) {
        testsupport::NewWatchList list;
        list.table = table;
        for (int i = 1; i <= count; ++i)
            list.rows << testsupport::WatchRow(table.left(1) + QString::number(i), QStringLiteral("1101011980%1").arg(i, 8, 10, QLatin1Char('0')));
        testsupport::addWatchList(list);
    }
    // Needed for the switch between groups near the end: this record puts 2025年 into the other
    // tree, whose status is checked there.
    addRecord(inst, QStringLiteral("2025-06-21 09:10:11"), QStringLiteral("张三"), QStringLiteral("110101198005070011"));
    start();
    ASSERT_FALSE(HasFatalFailure());
    const QString tree = QStringLiteral("BlacklistTree");
    const QString list = QStringLiteral("RecsListView");

    ASSERT_TRUE(clickGroup(QStringLiteral("核查名单")));
    EXPECT_TRUE(statusIs(QStringLiteral("核查名单记录")));
    // No list chosen: no columns, least of all the record columns.
    EXPECT_TRUE(until([&] { return state.line({QStringLiteral("header"), History, list}).has_value(); }));
    EXPECT_EQ(state.header(History, list), QString());
    shot(QStringLiteral("history-watch-none.png"));

    ASSERT_TRUE(clickNode(tree, QStringLiteral("甲名单")));
    EXPECT_TRUE(statusIs(QStringLiteral("“甲名单”共有150条核查名单记录")));
    EXPECT_TRUE(until([&] { return state.text(History, QStringLiteral("lPageCount")) == QLatin1String("/2"); }));
    EXPECT_EQ(state.text(History, QStringLiteral("EditPage")), QStringLiteral("1"));
    EXPECT_TRUE(state.shown(History, QStringLiteral("Panel15")));
    EXPECT_TRUE(until([&] { return state.rowCells(History, list, 0).startsWith(QStringLiteral("甲1|")); }))
        << state.rowCells(History, list, 0).toStdString();
    EXPECT_TRUE(state.header(History, list).startsWith(QStringLiteral("姓名|公民身份号码"))) << state.header(History, list).toStdString();

    // A second list takes the place of the first, with its own count and pages.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("乙名单")));
    EXPECT_TRUE(statusIs(QStringLiteral("“乙名单”共有250条核查名单记录")));
    EXPECT_TRUE(until([&] { return state.text(History, QStringLiteral("lPageCount")) == QLatin1String("/3"); }));
    EXPECT_TRUE(until([&] { return state.rowCells(History, list, 0).startsWith(QStringLiteral("乙1|")); }))
        << state.rowCells(History, list, 0).toStdString();
    // Goes to the last page. Two pages of 100 come before it, so page 3 starts with 乙201 and holds
    // 50 rows.
    ASSERT_TRUE(clickWidget(QStringLiteral("ButtonE")));
    EXPECT_TRUE(until([&] { return state.text(History, QStringLiteral("EditPage")) == QLatin1String("3"); }));
    EXPECT_TRUE(until([&] { return state.rowCells(History, list, 0).startsWith(QStringLiteral("乙201|")); }))
        << state.rowCells(History, list, 0).toStdString();
    EXPECT_TRUE(until([&] { return state.rowCount(History, list) == 50; }));
    shot(QStringLiteral("history-watchlist.png"));
    // And by key.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("乙名单")));
    ASSERT_TRUE(pressKeys({QStringLiteral("Up")}));
    EXPECT_TRUE(statusIs(QStringLiteral("“甲名单”共有150条核查名单记录")));
    EXPECT_TRUE(until([&] { return state.text(History, QStringLiteral("lPageCount")) == QLatin1String("/2"); }));
    // Delete on the tree asks before it drops the chosen list; the answer Escape gives keeps it.
    ASSERT_TRUE(pressKeys({QStringLiteral("Delete")}));
    // This run logs its message boxes, so the question is looked for in the program's messages and
    // not among its windows.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return quillor->messages().join(u'\n').contains(QStringLiteral("确实删除核查名单“甲名单”的所有记录吗？"));
    })) << quillor->messages().join(u'\n').toStdString();
    EXPECT_TRUE(until([&] { return state.nodeRect(History, tree, QStringLiteral("甲名单")).has_value(); }));

    // The watch-list search mode.
    ASSERT_TRUE(clickAction(QStringLiteral("SearchToolButton")));
    EXPECT_TRUE(statusIs(QStringLiteral("查找就绪")));
    EXPECT_TRUE(until([&] { return state.groupHeaders(History) == QStringList{QStringLiteral("核查名单查找")}; }))
        << state.groupHeaders(History).join(u',').toStdString();
    EXPECT_TRUE(state.shown(History, QStringLiteral("Panel11")));
    EXPECT_FALSE(state.shown(History, tree));
    EXPECT_FALSE(state.actionEnabled(History, QStringLiteral("ImportToolButton")));
    EXPECT_FALSE(state.actionShown(History, QStringLiteral("SearchToolButton")));
    EXPECT_FALSE(state.actionShown(History, QStringLiteral("DelToolButton")));
    EXPECT_EQ(state.actionHint(History, QStringLiteral("ReturnToolButton")), QStringLiteral("返回到核查名单浏览窗口"));
    EXPECT_TRUE(until([&] { return listColour() == SkyBlue; })) << listColour().name().toStdString();
    // The list chosen in the tree is taken over as the one to search, so its name comes first.
    EXPECT_TRUE(state.text(History, QStringLiteral("SearchBLComboBox")).startsWith(QStringLiteral("甲名单|")));
    shot(QStringLiteral("history-watchsearch-ready.png"));
    ASSERT_TRUE(clickWidget(QStringLiteral("SearchEdit")));
    ASSERT_TRUE(typeText(QStringLiteral("15")));
    ASSERT_TRUE(until([&] { return state.text(History, QStringLiteral("SearchEdit")) == QLatin1String("15"); }));
    ASSERT_TRUE(clickWidget(QStringLiteral("SecachBlBtn")));
    // 15, 115 and 150 are the numbers up to 150 that contain 15. The other list, with 250 rows,
    // would give 13, so the count also shows that the right list was searched.
    EXPECT_TRUE(statusIs(QStringLiteral("共查找到3条核查名单记录")));
    EXPECT_TRUE(until([&] { return state.rowCount(History, list) == 3; }));
    shot(QStringLiteral("history-watchsearch.png"));

    // Back to the lists: tree, commands, caption and status of the browse mode.
    ASSERT_TRUE(clickAction(QStringLiteral("ReturnToolButton")));
    // Gathers all marks of the browse mode, so that they must hold together in one reading. It is
    // used again after the change of group and has to be passed to until(), as it does not refresh
    // state itself.
    auto browsing = [&] {
        return state.shown(History, tree) && !state.shown(History, QStringLiteral("Panel11"))
               && state.actionShown(History, QStringLiteral("SearchToolButton"))
               && state.actionShown(History, QStringLiteral("DelToolButton"))
               && state.actionEnabled(History, QStringLiteral("ImportToolButton"))
               && state.groupHeaders(History) == QStringList{QStringLiteral("二代身份证记录"), QStringLiteral("核查名单")};
    };
    EXPECT_TRUE(until(browsing)) << state.groupHeaders(History).join(u',').toStdString();
    EXPECT_TRUE(statusIs(QStringLiteral("核查名单记录")));
    EXPECT_EQ(state.actionHint(History, QStringLiteral("ReturnToolButton")), QStringLiteral("返回到读卡验证窗口"));
    EXPECT_TRUE(until([&] { return listColour() == QColor(Qt::white); })) << listColour().name().toStdString();
    // Also after another group and back.
    ASSERT_TRUE(clickGroup(QStringLiteral("二代身份证记录")));
    // The card records come up at their year again, the same status the window shows when it is
    // first opened.
    EXPECT_TRUE(statusIs(QStringLiteral("2025年")));
    ASSERT_TRUE(clickGroup(QStringLiteral("核查名单")));
    EXPECT_TRUE(until(browsing));
    // A list chosen after the search and the change of group must still fill the page bar with its
    // own three pages.
    ASSERT_TRUE(clickNode(tree, QStringLiteral("乙名单")));
    EXPECT_TRUE(statusIs(QStringLiteral("“乙名单”共有250条核查名单记录")));
    EXPECT_TRUE(until([&] { return state.text(History, QStringLiteral("lPageCount")) == QLatin1String("/3"); }));
}

} // namespace
