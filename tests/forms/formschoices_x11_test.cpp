// Every choice a form reacts to, made once with the mouse and once with the
// keyboard, as real input through the X server (xdotool's XTest events): the
// controls the choice enables or disables follow it either way.
#include "installation.h"

#include "dialogs.h"
#include "listing/Customsetdlg.h"
#include "listing/Toprintdlg.h"
#include "reading/Forms.h"
#include "settings/Custinputform.h"
#include "settings/Recordform.h"
#include "settings/Setdlg.h"
#include "waituntil.h"

#include <QApplication>
#include <QProcess>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the tool without a shell and blocks until it ends. The result is its exit code, or -1 if it
// could not start, crashed or took longer than 20 seconds, so callers need only compare with 0.
int xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The spot of a control that takes a click: the box of a check box or a
// radio button, the middle of anything else.
QPoint spotOf(QWidget* w)
{
    // A check box or radio button can be wider than its box and label, and a click beyond them
    // does not toggle it, so the middle is no sure target. A button 20 pixels high is clicked at
    // (8, 10).
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return QPoint(8, w->height() / 2);
    return w->rect().center();
}

void clickAt(QWidget* w, QPoint local)
{
    // xdotool moves the pointer in screen coordinates, so the local point is mapped first. Move
    // and click go in one call, which keeps them in order. A failed ASSERT leaves just this
    // helper; the step's own check still follows.
    const QPoint at = w->mapToGlobal(local);
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                       QStringLiteral("1")}),
              0);
}

void clickItem(QListWidget* list, int row)
{
    // visualItemRect() is relative to the viewport, not to the list with its frame, so the
    // viewport has to be the widget clicked. The row must exist and be scrolled into view.
    clickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// The control gets the keyboard (its window the X focus), then the key goes.
void press(QWidget* w, const QString& key)
{
    QWidget* window = w->window();
    // Skipped if the window is active already, as it is for several keys in a row on one form.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        // Two things have to hold: the X server has given the window the focus, and Qt has taken
        // note of it. The request is repeated on each try until both do.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId())}) == 0
                   && QApplication::activeWindow() == window;
        }));
    }
    w->setFocus(Qt::OtherFocusReason);
    // Without this wait the key could reach the widget that had the focus before.
    ASSERT_TRUE(testsupport::waitUntil([&] { return w->hasFocus(); }));
    ASSERT_EQ(xdotool({QStringLiteral("key"), key}), 0);
}

// One choice and its expected effect: what labels a failure, act sends the input, and shows is
// asked repeatedly until it is true or time runs out.
struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> shows;
};

// Steps run in order on the same form, and each begins in the state the one before left. A step
// that fails is reported and the rest still run, so one failure can bring later ones with it.
void run(const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Input from the X server arrives as events some time after xdotool has ended, so the
        // effect is waited for, up to 5000 ms, instead of being read at once.
        EXPECT_TRUE(testsupport::waitUntil(s.shows, 5000));
    }
}

void openOn(QWidget* form)
{
    form->show();
    form->raise();
    // A window that is not yet exposed may miss a click. Visibility is tested first because
    // windowHandle() is null until the native window has been created.
    ASSERT_TRUE(testsupport::waitUntil([&] { return form->isVisible() && form->windowHandle()->isExposed(); }));
}

// Gives each test its own installation and a fresh set of forms, which the tests reach through the
// global pointers such as SetDlg.
class Choices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Users and schema are written before CreateForms(), so the forms find them when they are
        // built. Two users are needed, because the user list steps go to row 1 and back to row 0.
        inst.execKvo(QStringLiteral("INSERT INTO UserTable (UName, UPW) VALUES ('管理员', 'x'), ('op', 'y')"));
        inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[1]\nAvailable=FALSE\nName=住宿登记\nKey=CTRL+F5\n"));
        CreateForms();
    }
    // The forms go first: gtest destroys the fixture, and with it inst and dialogs, only after
    // TearDown().
    void TearDown() override { DestroyForms(); }

    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
};

TEST_F(Choices, SettingsPagesFollowMouseAndKeyboard)
{
    TSetDlg* d = SetDlg;
    openOn(d);
    // Pages are switched in code, as the tab bar is not what is being tested. The page has to be
    // current before its controls can be clicked.
    auto page = [d](QWidget* p) { d->RzPageControl1->setCurrentWidget(p); };
    page(d->TabSheet1);
    // An arrow key on a radio button moves the check to its neighbour, so the key goes to the
    // button that is checked now. The card image is switched on a second time because the quality
    // slider takes no key while disabled. One Left should then show 95%, a step of 5 below the 100
    // the slider starts at without stored settings.
    run({
        {"auto save by mouse", [d] { clickAt(d->AutoSaveRadio, spotOf(d->AutoSaveRadio)); },
         [d] { return d->IntervalEdit->isEnabled() && d->Label5->isEnabled(); }},
        {"hand save by keyboard", [d] { press(d->AutoSaveRadio, QStringLiteral("Left")); },
         [d] { return d->HandSaveRadio->isChecked() && !d->IntervalEdit->isEnabled(); }},
        {"card image by mouse", [d] { clickAt(d->IDCheckBox, spotOf(d->IDCheckBox)); },
         [d] { return d->DirectoryButton->isEnabled() && d->CompressQualityTrackBar->isEnabled(); }},
        {"card image off by keyboard", [d] { press(d->IDCheckBox, QStringLiteral("space")); },
         [d] { return !d->DirectoryButton->isEnabled(); }},
        {"card image again by mouse", [d] { clickAt(d->IDCheckBox, spotOf(d->IDCheckBox)); },
         [d] { return d->CompressQualityTrackBar->isEnabled(); }},
        {"quality by keyboard", [d] { press(d->CompressQualityTrackBar, QStringLiteral("Left")); },
         [d] { return d->CompressQualityEdit->text() == QStringLiteral("95%"); }},
        {"photo by mouse", [d] { clickAt(d->PhotoCheckBox, spotOf(d->PhotoCheckBox)); },
         [d] { return d->RadioButton8->isEnabled() && d->PhotoDirectorySNButton->isEnabled(); }},
        {"own file name by mouse", [d] { clickAt(d->RadioButton8, spotOf(d->RadioButton8)); },
         [d] { return d->PhotoDirectoryButton->isEnabled() && !d->PhotoDirectorySNButton->isEnabled(); }},
        {"number as name by keyboard", [d] { press(d->RadioButton8, QStringLiteral("Down")); },
         [d] { return d->RadioButton9->isChecked() && !d->PhotoDirectoryButton->isEnabled() && d->PhotoDirectorySNButton->isEnabled(); }},
        {"photo off by keyboard", [d] { press(d->PhotoCheckBox, QStringLiteral("space")); },
         [d] { return !d->RadioButton9->isEnabled() && !d->PhotoDirectorySNButton->isEnabled(); }},
    });

    page(d->TabSheet6);
    // The two lists share the add and remove buttons: a choice on the left enables adding, one on
    // the right removing, and each disables the other. The mouse leaves the left list on row 1, so
    // Down is expected to reach row 2. Switching off must disable adding even though a step is
    // still chosen.
    run({
        {"automatic typing by mouse", [d] { clickAt(d->AutoRecordCheckBox, spotOf(d->AutoRecordCheckBox)); },
         [d] { return d->LeftAutoRecordListView->isEnabled() && d->DateFormatComboBox->isEnabled(); }},
        {"a step chosen by mouse", [d] { clickItem(d->LeftAutoRecordListView, 1); },
         [d] { return d->AutoAddButton->isEnabled(); }},
        {"added", [d] { clickAt(d->AutoAddButton, spotOf(d->AutoAddButton)); },
         [d] { return d->RightAutoRecordListView->count() == 1; }},
        {"the added step chosen by mouse", [d] { clickItem(d->RightAutoRecordListView, 0); },
         [d] { return d->AutoDelButton->isEnabled() && !d->AutoAddButton->isEnabled(); }},
        // Entering the list chooses its current step already: the key goes one further.
        {"a step chosen by keyboard", [d] { press(d->LeftAutoRecordListView, QStringLiteral("Down")); },
         [d] { return d->LeftAutoRecordListView->currentRow() == 2 && d->AutoAddButton->isEnabled() && !d->AutoDelButton->isEnabled(); }},
        {"automatic typing off by keyboard", [d] { press(d->AutoRecordCheckBox, QStringLiteral("space")); },
         [d] { return !d->LeftAutoRecordListView->isEnabled() && !d->AutoAddButton->isEnabled(); }},
    });

    page(d->TabSheet4);
    // The first click has to turn the slot on, so CheckBox1 must start unchecked.
    run({
        {"slot on by mouse", [d] { clickAt(d->CheckBox1, spotOf(d->CheckBox1)); }, [d] { return d->RzBitBtn1->isEnabled(); }},
        {"slot off by keyboard", [d] { press(d->CheckBox1, QStringLiteral("space")); }, [d] { return !d->RzBitBtn1->isEnabled(); }},
    });

    page(d->TabSheet2);
    // The current row and the selection are separate states in a QListWidget, so both are checked
    // after the mouse and after the key.
    run({
        {"login on by mouse", [d] { clickAt(d->LoginCheckBox, spotOf(d->LoginCheckBox)); },
         [d] { return d->DelUserButton->isEnabled() && d->UserListView->isEnabled(); }},
        {"a user chosen by mouse", [d] { clickItem(d->UserListView, 1); },
         [d] { return d->UserListView->currentRow() == 1 && d->UserListView->item(1)->isSelected(); }},
        {"a user chosen by keyboard", [d] { press(d->UserListView, QStringLiteral("Up")); },
         [d] { return d->UserListView->currentRow() == 0 && d->UserListView->item(0)->isSelected(); }},
        {"login off by keyboard", [d] { press(d->LoginCheckBox, QStringLiteral("space")); },
         [d] { return !d->DelUserButton->isEnabled() && !d->AddUserButton->isEnabled(); }},
    });
    d->hide();
}

TEST_F(Choices, SequenceEditorListsAndStepKindFollowMouseAndKeyboard)
{
    // Called before the editor is opened; the steps below need at least two entries in its left
    // list, rows 0 and 1.
    SetDlg->LoadCustomRecord(1);
    TRecordForm* r = RecordForm;
    openOn(r);
    run({
        {"a step chosen by mouse", [r] { clickItem(r->LeftAutoRecordListView, 0); }, [r] { return r->AutoAddButton->isEnabled(); }},
        {"a step chosen by keyboard", [r] { press(r->LeftAutoRecordListView, QStringLiteral("Down")); },
         [r] { return r->LeftAutoRecordListView->currentRow() == 1 && r->AutoAddButton->isEnabled(); }},
    });
    // Hidden so that it can neither cover the next form nor keep the keyboard focus.
    r->hide();

    TCustInputForm* c = CustInputForm;
    // Set before the form is shown, so whatever it does on showing already sees this mode.
    c->EditMode = false;
    openOn(c);
    // Pause and text exclude each other, and each step checks both edits: the chosen one enabled,
    // the other disabled.
    run({
        {"a pause by mouse", [c] { clickAt(c->DelayRadioButton, spotOf(c->DelayRadioButton)); },
         [c] { return c->DelayEdit->isEnabled() && !c->CustomEdit->isEnabled(); }},
        {"a text by keyboard", [c] { press(c->DelayRadioButton, QStringLiteral("Up")); },
         [c] { return c->TextRadioButton->isChecked() && c->CustomEdit->isEnabled() && !c->DelayEdit->isEnabled(); }},
    });
    c->hide();
}

TEST_F(Choices, ListColumnsAndPrintRangeFollowMouseAndKeyboard)
{
    TCustomSetDlg* s = CustomSetDlg;
    // The lists are filled directly. The right one needs two entries, since entering it by
    // keyboard takes row 0 and Down then moves on to row 1.
    s->ColLeftListView->addItems({QStringLiteral("姓名"), QStringLiteral("性别")});
    s->ColRightListView->addItems({QStringLiteral("住址"), QStringLiteral("民族")});
    openOn(s);
    run({
        {"a column to add by mouse", [s] { clickItem(s->ColLeftListView, 0); },
         [s] { return s->AddButton->isEnabled() && !s->DelButton->isEnabled(); }},
        {"a column to remove by keyboard", [s] { press(s->ColRightListView, QStringLiteral("Down")); },
         [s] { return s->ColRightListView->currentRow() == 1 && s->DelButton->isEnabled() && !s->AddButton->isEnabled(); }},
    });
    s->hide();

    TToPrintDlg* p = ToPrintDlg;
    openOn(p);
    // The key goes to the checked page range button, and Up moves the check to the button before
    // it. The start page edit has to follow both ways.
    run({
        {"pages by mouse", [p] { clickAt(p->RangPageRadio, spotOf(p->RangPageRadio)); },
         [p] { return p->RangPageRadio->isChecked() && p->StartPageEdit->isEnabled(); }},
        {"all by keyboard", [p] { press(p->RangPageRadio, QStringLiteral("Up")); },
         [p] { return !p->RangPageRadio->isChecked() && !p->StartPageEdit->isEnabled(); }},
    });
    p->hide();
}

} // namespace
