// The column chooser: its lists by mode, moving columns both ways, the
// refusal of an empty list, reordering by drag, and what OK and Cancel
// leave in the history list and in Config.
#include "historyfixture.h"

#include "dialogs.h"
#include "history/History.h"
#include "listing/Customsetdlg.h"
#include "reading/Forms.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

using namespace testsupport;

namespace {

// Turns UTF-8 literals into a caption list, so a comparison with the dialog's lists checks both
// order and count.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// Works on one TCustomSetDlg through the global CustomSetDlg, by calling its handlers, sending
// mouse events or clicking its buttons. FillColumnLists splits a mode's columns between the shown
// list on the right and the available list on the left, and moves carry captions from one to the
// other. The last two tests go through the history form instead: SetToolButtonClick opens the
// dialog, and OK stores the shown columns as digits in Config and lays the list out again.
class ColumnChooserTest : public HistoryTest {
protected:
    // The pointer is cleared along with the delete, because dlg() makes a new dialog only when it
    // is null; a stale one would reach the next test.
    void TearDown() override
    {
        delete CustomSetDlg;
        CustomSetDlg = nullptr;
        HistoryTest::TearDown();
    }
    TCustomSetDlg& dlg()
    {
        if (!CustomSetDlg)
            CustomSetDlg = new TCustomSetDlg;
        return *CustomSetDlg;
    }
    // Clears first, so exactly the given rows end up selected whatever an earlier step left. Each
    // row must exist, since item() returns null past the end.
    void select(QListWidget* w, std::initializer_list<int> rows)
    {
        w->clearSelection();
        for (int r : rows)
            w->item(r)->setSelected(true);
    }
    QStringList left() { return TCustomSetDlg::Captions(dlg().ColLeftListView); }
    QStringList right() { return dlg().ShownCaptions(); }
    // Presses and releases the left button in the shown list, with a move between.
    void drag(int fromRow, int toRow)
    {
        QWidget* port = dlg().ColRightListView->viewport();
        // Both points are taken before the press, so no reordering can shift the target. The
        // offset of 5 pixels puts them on the caption's text, where a drag can start.
        const QPoint from = dlg().ColRightListView->visualItemRect(dlg().ColRightListView->item(fromRow)).topLeft() + QPoint(5, 5);
        const QPoint to = dlg().ColRightListView->visualItemRect(dlg().ColRightListView->item(toRow)).topLeft() + QPoint(5, 5);
        // sendEvent delivers at once, so the new order can be checked right after drag() without
        // running an event loop. As in Qt's own events, the move names no button but holds the
        // left one, and the release names it but no longer holds it.
        auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, port->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    dialogs::RecordingDialogs dialogs;
};

TEST_F(ColumnChooserTest, ListsByMode)
{
    // With ten columns 证件类型 is among them: three shown and seven available. With nine it drops
    // out, as the last fill shows.
    HistoryColumnCount = 10;
    dlg().FillColumnLists(ModeRecords, list({"读证时间", "姓名", "性别"}));
    EXPECT_EQ(right(), list({"读证时间", "姓名", "性别"}));
    EXPECT_EQ(left(), list({"民族", "出生日期", "住址", "公民身份号码", "签发机关", "有效期限", "证件类型"}));
    EXPECT_FALSE(dlg().AddButton->isEnabled());
    EXPECT_FALSE(dlg().DelButton->isEnabled());
    // The scan mode has its own caption for the number column, so the same column must not turn up
    // under its record name.
    dlg().FillColumnLists(ModeScanSearch, list({"读证时间"}));
    EXPECT_TRUE(left().contains(QStringLiteral("证件号码")));
    EXPECT_FALSE(left().contains(QStringLiteral("公民身份号码")));
    HistoryColumnCount = 9;
    dlg().FillColumnLists(ModeRecords, list({"读证时间"}));
    EXPECT_FALSE(left().contains(QStringLiteral("证件类型")));
    // The count is a global that outlives the test, so the ten are put back.
    HistoryColumnCount = 10;
}

TEST_F(ColumnChooserTest, MovesKeepTheSourceOrderAndTheShownListNeverEmpties)
{
    HistoryColumnCount = 10;
    dlg().FillColumnLists(ModeRecords, list({"读证时间", "姓名", "性别"}));
    // 住址 clicked before 民族: they arrive in the available list's order.
    dlg().ColLeftListView->item(2)->setSelected(true);
    dlg().ColLeftListView->item(0)->setSelected(true);
    EXPECT_TRUE(dlg().AddButton->isEnabled());
    dlg().AddButtonClick();
    EXPECT_EQ(right(), list({"读证时间", "姓名", "性别", "民族", "住址"}));
    EXPECT_FALSE(dlg().AddButton->isEnabled());

    // A column taken back goes to the end of the available list.
    select(dlg().ColRightListView, {0});
    EXPECT_TRUE(dlg().DelButton->isEnabled());
    EXPECT_TRUE(dlg().ColLeftListView->selectedItems().isEmpty());
    dlg().DelButtonClick();
    EXPECT_EQ(left().last(), QStringLiteral("读证时间"));
    EXPECT_EQ(right(), list({"姓名", "性别", "民族", "住址"}));

    // The double-click leaves the last entry selected.
    select(dlg().ColRightListView, {1});
    // Row 1 of 姓名, 性别, 民族, 住址 is 性别, so three columns are left and the selection moves to row 2.
    dlg().ItemRightClick();
    EXPECT_EQ(right(), list({"姓名", "民族", "住址"}));
    EXPECT_EQ(dlg().ColRightListView->selectedItems().value(0)->text(), QStringLiteral("住址"));

    // The only shown column stays, with the message, by button and by double-click.
    dlg().FillColumnLists(ModeRecords, list({"姓名"}));
    // Both ways of removing are tried on the same single column, hence two equal messages below.
    // The refusal also drops the selection.
    select(dlg().ColRightListView, {0});
    dlg().DelButtonClick();
    dlg().ItemRightClick();
    EXPECT_EQ(right(), list({"姓名"}));
    EXPECT_EQ(dialogs.messages(), list({"证件信息选项不能为空!", "证件信息选项不能为空!"}));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Information);
    EXPECT_TRUE(dlg().ColRightListView->selectedItems().isEmpty());
}

TEST_F(ColumnChooserTest, DraggingTheFourthColumnOntoTheFirst)
{
    HistoryColumnCount = 10;
    dlg().resize(dlg().size());
    // Shown first, so that the item rectangles drag() aims at come from a real layout.
    dlg().show();
    dlg().FillColumnLists(ModeRecords, list({"读证时间", "姓名", "性别", "民族", "出生日期"}));
    drag(3, 0);
    EXPECT_EQ(right(), list({"民族", "读证时间", "姓名", "性别", "出生日期"}));
    // Going down, the column takes the row it is dropped on: 读证时间 leaves row 1, 姓名 and 性别 move up
    // to rows 1 and 2, and it lands on row 3 behind them.
    drag(1, 3);
    EXPECT_EQ(right(), list({"民族", "姓名", "性别", "读证时间", "出生日期"}));

    // A press past a short caption's text starts no drag.
    const QRect row1 = dlg().ColRightListView->visualItemRect(dlg().ColRightListView->item(1));
    dlg().ItemMouseDown(QPoint(30, row1.top() + 5)); // 姓名: 22 pixels of text
    EXPECT_EQ(dlg().DraggedColumnItem, nullptr);
    dlg().ItemMouseDown(QPoint(10, row1.top() + 5));
    EXPECT_EQ(dlg().DraggedColumnItem, dlg().ColRightListView->item(1));
    dlg().hide();
}

TEST_F(ColumnChooserTest, OkStoresTheColumnsAndCancelChangesNothing)
{
    // Each digit is the index of a shown column, in display order: 0 读证时间, 1 姓名, 2 性别, 3 民族, 4
    // 出生日期. 住址 is 5, so taking out 4 and 2 and adding 5 gives 0135.
    inst.execKvo(QStringLiteral("UPDATE Config SET Cols = '01234'"));
    create();
    form().RecsGroupOpen();
    // Creates the dialog now, because the timer takes CustomSetDlg as its context object.
    dlg();
    // Take out 性别 and 出生日期, add 住址, then OK.
    QTimer::singleShot(0, CustomSetDlg, [this] {
        select(dlg().ColRightListView, {4});
        dlg().DelButtonClick();
        select(dlg().ColRightListView, {2});
        dlg().DelButtonClick();
        // The two columns taken out went to the end of the available list, so 住址 is still its
        // first entry.
        select(dlg().ColLeftListView, {0});
        ASSERT_EQ(dlg().ColLeftListView->item(0)->text(), QStringLiteral("住址"));
        dlg().AddButtonClick();
        dlg().OKBtn->click();
    });
    // The call returns only after the dialog has closed; the zero timer set before it fires inside
    // the dialog's event loop and does the user's part.
    form().SetToolButtonClick();
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Cols FROM Config")).toString(), QStringLiteral("0135"));
    ASSERT_EQ(form().ListColumnCount(), 4);
    EXPECT_EQ(form().ListColumnCaption(3), QStringLiteral("住址"));

    QTimer::singleShot(0, CustomSetDlg, [this] {
        select(dlg().ColRightListView, {0});
        dlg().DelButtonClick();
        dlg().CancelBtn->click();
    });
    form().SetToolButtonClick();
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Cols FROM Config")).toString(), QStringLiteral("0135"));
    EXPECT_EQ(form().ListColumnCount(), 4);
    EXPECT_EQ(form().ListColumnCaption(0), QStringLiteral("读证时间"));
}

TEST_F(ColumnChooserTest, AFailedWriteOfTheColumnsIsReportedAndChangesNothing)
{
    inst.execKvo(QStringLiteral("UPDATE Config SET Cols = '01234'"));
    create();
    form().RecsGroupOpen();
    // A Config without its row takes no value; one without the table refuses the statement.
    for (const char* breakage : {"DELETE FROM Config", "DROP TABLE Config"}) {
        SCOPED_TRACE(breakage);
        // The two breakages add up and their order matters: the DELETE needs the table that the
        // second round drops.
        inst.execKvo(QString::fromUtf8(breakage));
        dialogs.requests.clear();
        QTimer::singleShot(0, &dlg(), [this] {
            // Row 4 exists in the second round too, because the failed first round left all five
            // columns shown.
            select(dlg().ColRightListView, {4});
            dlg().DelButtonClick();
            dlg().OKBtn->click();
        });
        form().SetToolButtonClick();
        ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("设置保存到数据库失败!")});
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
        // The list keeps its columns, also at its next layout.
        form().LayoutColumns();
        EXPECT_EQ(form().ListColumnCount(), 5);
        EXPECT_EQ(form().ListColumnCaption(4), QStringLiteral("出生日期"));
    }
}

} // namespace
