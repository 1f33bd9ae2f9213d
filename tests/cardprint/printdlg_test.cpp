// The print options dialog: copies and page-range checks, the key filters,
// the range controls, and the printer set-up that lays a list out again.
#include "listing/Toprintdlg.h"
#include "listing/Updown.h"
#include "dialogs.h"
#include "printer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The events go straight to the widget, which needs neither focus nor a visible window. They still
// pass its event filters and key handlers, unlike setText.
void typeInto(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // '3' becomes Key_0 + 3 = Key_3, and 'b' becomes Key_A + 1 = Key_B.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The number counts, not its spelling: a leading zero is fine in "01", while zeros alone and an
// empty text are refused.
TEST(PrintDialog, CopiesTextValidity)
{
    struct Case { const char* text; bool valid; };
    const Case cases[] = {{"", false}, {"0", false}, {"00", false}, {"000", false},
                          {"1", true}, {"01", true}, {"10", true}, {"999", true}};
    for (const Case& c : cases)
        EXPECT_EQ(TToPrintDlg::CopiesTextValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// Both filters are static and judge a key from its text and key code, so no dialog is needed here.
TEST(PrintDialog, KeyFilters)
{
    EXPECT_TRUE(TToPrintDlg::CopiesKeyAccepted(QStringLiteral("7"), Qt::Key_7));
    EXPECT_TRUE(TToPrintDlg::CopiesKeyAccepted(QStringLiteral("\b"), Qt::Key_Backspace));
    EXPECT_FALSE(TToPrintDlg::CopiesKeyAccepted(QStringLiteral("a"), Qt::Key_A));
    EXPECT_FALSE(TToPrintDlg::CopiesKeyAccepted(QStringLiteral("-"), Qt::Key_Minus));

    // PageKeyAccepted judges the number that the edit would hold after the key. The key takes the
    // place of the selected text, or goes to the end when nothing is selected, and the result may
    // be as large as max.
    struct Case { const char* text; const char* selected; const char* key; int max; bool accepted; };
    const Case cases[] = {
        {"", "", "8", 7, false},   // 8 pages of 7
        {"", "", "7", 7, true},
        {"1", "", "2", 12, true},  // appended: 12
        {"1", "", "3", 12, false}, // 13
        {"12", "1", "5", 60, true}, // judged by 52
        {"12", "1", "5", 51, false},
        {"11", "1", "2", 30, true}, // every occurrence replaced: 22
        {"11", "1", "4", 30, false}, // 44
        {"5", "", "x", 99, false},
    };
    // Each row passes Key_0 as the key code, so the refusal of "x" must come from the key's text.
    for (const Case& c : cases)
        EXPECT_EQ(TToPrintDlg::PageKeyAccepted(QString::fromLatin1(c.text), QString::fromLatin1(c.selected),
                                               QString::fromLatin1(c.key), Qt::Key_0, c.max),
                  c.accepted)
            << c.text << " " << c.selected << " " << c.key;
    // Backspace passes although 99 is already above the maximum of 1; otherwise a number that is
    // too large could not be deleted.
    EXPECT_TRUE(TToPrintDlg::PageKeyAccepted(QStringLiteral("99"), QString(), QStringLiteral("\b"), Qt::Key_Backspace, 1));
}

TEST(PrintDialog, LettersNeverReachTheCopiesEdit)
{
    TToPrintDlg dlg;
    dlg.CopysEdit->clear();
    typeInto(dlg.CopysEdit, QStringLiteral("1a2b34"));
    // The letters are dropped, and so is the 4, since the edit takes three digits at most.
    EXPECT_EQ(dlg.CopysEdit->text(), QStringLiteral("123"));
    // Nor by pasting.
    dlg.CopysEdit->clear();
    // insert sends no key events, so the key filter does not see this text and the edit itself has
    // to refuse it. It refuses the whole piece: the 9 is not kept either.
    dlg.CopysEdit->insert(QStringLiteral("x9"));
    EXPECT_EQ(dlg.CopysEdit->text(), QString());
    const QString keep = qEnvironmentVariable("QUILLOR_TEST_ARTIFACTS");
    // A picture for a person to look at; no check depends on it.
    if (!keep.isEmpty()) {
        dlg.CopysEdit->setText(QStringLiteral("2"));
        dlg.DisableRange();
        dlg.grab().save(keep + QStringLiteral("/printdlg.png"));
    }
}

// One press of OK. kind becomes PrintKind: 1 is a list, whose range is checked, while 2 and 3
// print with the range controls off. pageRange matters for kind 1 alone and picks the page radio
// instead of "全部".
struct RangeCase {
    int kind;
    bool pageRange;
    const char* copies;
    const char* start;
    const char* end;
    const char* message; // nullptr: closes with OK
};

// A page range needs a start and an end from 1 up, with the start not after the end; 2 to 2 is one
// page and passes. A row with several mistakes still gives one message, because the first failed
// check ends the click.
TEST(PrintDialog, OkChecksCopiesThenTheListRange)
{
    const RangeCase cases[] = {
        {3, false, "0", "1", "1", "打印份数设置错误"},
        {3, false, "", "1", "1", "打印份数设置错误"},
        {3, false, "000", "1", "1", "打印份数设置错误"},
        {3, false, "3", "0", "", nullptr},  // a card: no range check
        {2, false, "999", "0", "", nullptr},
        {1, true, "1", "0", "2", "打印范围设置错误"},
        {1, true, "1", "2", "", "打印范围设置错误"},
        {1, true, "1", "3", "2", "打印范围设置错误"},
        {1, true, "0", "3", "2", "打印份数设置错误"}, // copies first
        {1, true, "1", "2", "2", nullptr},
        {1, false, "1", "0", "", nullptr}, // "全部": the page edits are not looked at
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.copies << " " << c.start << "-" << c.end);
        // A new recorder and a new dialog for each row, so the counts below belong to this row
        // alone.
        dialogs::RecordingDialogs dialogs;
        TToPrintDlg dlg;
        dlg.PrintKind = c.kind;
        dlg.UpDown1->setRange(1, 9);
        dlg.UpDown2->setRange(1, 9);
        if (c.kind == 1) {
            dlg.EnableRange();
            if (c.pageRange) {
                dlg.RangPageRadio->setChecked(true);
                // setChecked does not emit clicked, so the handler is called by hand.
                dlg.RangPageRadioClick();
            }
        } else {
            dlg.DisableRange();
        }
        // The texts go in last, after the range controls are set up, so that OkBtnClick reads
        // exactly the row's texts, including "0" and "", which lie outside the up-downs' 1 to 9.
        dlg.CopysEdit->setText(QString::fromLatin1(c.copies));
        dlg.StartPageEdit->setText(QString::fromLatin1(c.start));
        dlg.EndPageEdit->setText(QString::fromLatin1(c.end));
        int accepted = 0;
        // Counts the signal as well as reading result(), so closing twice would show.
        QObject::connect(&dlg, &QDialog::accepted, [&accepted] { ++accepted; });
        dlg.OkBtnClick();
        if (c.message) {
            ASSERT_EQ(dialogs.requests.size(), 1);
            EXPECT_EQ(dialogs.requests[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Information);
            EXPECT_EQ(accepted, 0);
        } else {
            EXPECT_TRUE(dialogs.requests.isEmpty());
            EXPECT_EQ(accepted, 1);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
    }
}

TEST(PrintDialog, RangeControlsAndCopiesResetOnShow)
{
    TToPrintDlg dlg;
    dlg.DisableRange();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.RangeGroupBox, dlg.RangAllRadio, dlg.RangPageRadio,
                                                     dlg.StartPageEdit, dlg.EndPageEdit, dlg.UpDown1, dlg.UpDown2,
                                                     dlg.PageNumLabel, dlg.Label1, dlg.Label4})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The group off makes the selection radio unusable too.
    EXPECT_FALSE(dlg.SelectRadio->isEnabled());

    // Enabling the range goes back to "全部", so the page edits stay off until the page radio is
    // clicked.
    dlg.EnableRange();
    EXPECT_TRUE(dlg.RangeGroupBox->isEnabled() && dlg.RangAllRadio->isChecked() && dlg.PageNumLabel->isEnabled());
    EXPECT_FALSE(dlg.StartPageEdit->isEnabled() || dlg.UpDown2->isEnabled());
    // click() runs the click handler too, which setChecked would not.
    dlg.RangPageRadio->click();
    EXPECT_TRUE(dlg.StartPageEdit->isEnabled() && dlg.Label2->isEnabled() && dlg.UpDown2->isEnabled());
    dlg.SelectRadio->click();
    EXPECT_FALSE(dlg.StartPageEdit->isEnabled() || dlg.EndPageEdit->isEnabled());

    dlg.CopysEdit->setText(QStringLiteral("42"));
    dlg.show();
    // Showing the dialog puts the copies back to 1, so a caller that wants another number has to
    // set it once the dialog is shown.
    EXPECT_EQ(dlg.CopysEdit->text(), QStringLiteral("1"));
    dlg.hide();
    // The up-down steps within 1-999.
    dlg.CopysEdit->setText(QStringLiteral("999"));
    // A step past either end leaves the number alone; it does not wrap from 999 to 1 or back.
    dlg.UpDown3->stepBy(1);
    EXPECT_EQ(dlg.CopysEdit->text(), QStringLiteral("999"));
    dlg.CopysEdit->setText(QStringLiteral("1"));
    dlg.UpDown3->stepBy(-1);
    EXPECT_EQ(dlg.CopysEdit->text(), QStringLiteral("1"));
}

// Replaces the printer set-up dialog with a fixed answer and the list's layout with a counter, so
// PrtSetBtnClick runs without a window or a printer.
class PrinterSetup : public ::testing::Test {
protected:
    // The list's new layout has 5 pages; counts the layouts asked for.
    static void countLayouts(TToPrintDlg& dlg, int& layouts)
    {
        // The lambda keeps a reference to the caller's counter, which has to live as long as the
        // dialog may ask for a layout.
        dlg.ListPrintLayout = [&layouts] {
            ++layouts;
            return 5;
        };
    }
    // The replacement belongs to the printing namespace and not to one dialog, so it would
    // otherwise answer in later tests as well.
    void TearDown() override { printing::setSetupDialog({}); }
    void answer(printing::SetupResult result)
    {
        printing::setSetupDialog([result](QWidget*, QPrinter&) { return result; });
    }
};

TEST_F(PrinterSetup, AnotherPrinterLaysTheListOutAgain)
{
    struct Case { int start, end; bool pageRange; int newStart, newEnd; };
    const Case cases[] = {
        {3, 9, true, 3, 5}, // the end moves to the new last page
        {6, 9, true, 1, 5}, // a start beyond it moves to 1
        {2, 4, true, 2, 4},
        {3, 9, false, 1, 5}, // "全部": the whole new range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " " << c.pageRange);
        TToPrintDlg dlg;
        int layouts = 0;
        countLayouts(dlg, layouts);
        dlg.PrintKind = 1;
        dlg.EnableRange();
        dlg.UpDown1->setRange(1, 9);
        dlg.UpDown2->setRange(1, 9);
        dlg.UpDown1->setPosition(c.start);
        dlg.UpDown2->setPosition(c.end);
        if (c.pageRange)
            dlg.RangPageRadio->click();
        answer(printing::SetupResult::Accepted);
        // Another printer can mean other paper, so an accepted set-up lays the list out once. The
        // 5 pages it returns go to the label and to both maximums, and positions from the old 1 to
        // 9 are fitted to them.
        dlg.PrtSetBtnClick();
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(dlg.PageNumLabel->text(), QStringLiteral("共有5页"));
        EXPECT_EQ(dlg.UpDown1->position(), c.newStart);
        EXPECT_EQ(dlg.UpDown2->position(), c.newEnd);
        EXPECT_EQ(dlg.UpDown1->maximum(), 5);
        EXPECT_EQ(dlg.UpDown2->maximum(), 5);
    }
}

// One dialog goes through three answers in turn, and the counts add up along the way, so the order
// of the steps matters.
TEST_F(PrinterSetup, CardPrintingCancelAndFailureLeaveTheRangeAlone)
{
    dialogs::RecordingDialogs dialogs;
    TToPrintDlg dlg;
    int layouts = 0;
    countLayouts(dlg, layouts);
    // A card has no list to lay out, so even an accepted set-up asks for no layout.
    dlg.PrintKind = 3;
    dlg.DisableRange();
    answer(printing::SetupResult::Accepted);
    dlg.PrtSetBtnClick();

    dlg.PrintKind = 1;
    dlg.EnableRange();
    answer(printing::SetupResult::Cancelled);
    dlg.PrtSetBtnClick();
    // Covers both clicks so far, the accepted one for the card and the cancelled one for the list.
    EXPECT_EQ(layouts, 0);
    EXPECT_TRUE(dialogs.requests.isEmpty());

    answer(printing::SetupResult::Failed);
    dlg.PrtSetBtnClick();
    EXPECT_EQ(layouts, 0);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Warning);
    // No layout has run, so no page count was ever set.
    EXPECT_EQ(dlg.PageNumLabel->text(), QStringLiteral("共有0页"));
}

} // namespace
