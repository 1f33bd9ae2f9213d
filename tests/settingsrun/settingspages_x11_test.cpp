// The settings dialog, the user dialog and the login dialog as a user sees
// them on the display: every text fits its control, and the keyboard walks
// each page in reading order. With QUILLOR_SCREENSHOTS naming a folder, the
// pages are saved there as PNG images to look at.
#include "installation.h"

#include "dialogs.h"
#include "formcheck.h"
#include "reading/Forms.h"
#include "settings/Custinputform.h"
#include "settings/Loginform.h"
#include "settings/Recordform.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

// Lets GoogleTest print a QString as text when a comparison fails. It stands outside the unnamed
// namespace because it is looked up in the namespace of QString, the global one.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::clippedTexts;

void save(QWidget* w, const QString& name) { testsupport::saveScreenshot(w, name); }

// The focusable controls of a page in the order Tab reaches them.
QStringList tabWalk(QWidget* page)
{
    QStringList out;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && (w->focusPolicy() & Qt::TabFocus))
            out << w->objectName();
    return out;
}

TEST(SettingsPages, EveryTextFitsAndTabFollowsThePage)
{
    testsupport::Installation inst;
    // The passwords are no real digests, which does not matter here: nobody logs in, the rows only
    // fill the list.
    inst.execKvo(QStringLiteral("INSERT INTO UserTable (UName, UPW) VALUES ('管理员', 'x'), ('op', 'y')"));
    dialogs::RecordingDialogs dialogs;
    SetDlg = new TSetDlg;
    UserForm = new TUserForm;
    SetDlg->LoginCheckBox->setChecked(true);
    SetDlg->show();
    for (int i = 0; i < SetDlg->RzPageControl1->count(); ++i) {
        QWidget* page = SetDlg->RzPageControl1->widget(i);
        // Each page is brought to the front and the pending events are run before it is measured,
        // so that its layout has its final sizes.
        SetDlg->RzPageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(clippedTexts(page), QStringList()) << page->objectName().toStdString();
        save(SetDlg, QStringLiteral("setdlg-%1-%2").arg(i + 1).arg(page->objectName()));
    }
    // Once more for the whole dialog, which also takes in the controls outside the pages.
    EXPECT_EQ(clippedTexts(SetDlg), QStringList());
    EXPECT_EQ(tabWalk(SetDlg->TabSheet3),
              QStringList({"RadioButton1", "RadioButton2", "RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7",
                           "AutoPrintCheckBox"}));
    // Of this long page only the first four stops and the last are compared, so a new control in
    // the middle does not break the test.
    const QStringList keys = tabWalk(SetDlg->TabSheet5);
    EXPECT_EQ(keys.mid(0, 4), QStringList({"NameCbb1", "NameCbb2", "SexCbb1", "SexCbb2"}));
    EXPECT_EQ(keys.last(), QStringLiteral("CheckBox9"));
    EXPECT_EQ(tabWalk(SetDlg->TabSheet2),
              QStringList({"LoginCheckBox", "UserListView", "AddUserButton", "DelUserButton", "ModifyPWButton"}));
    EXPECT_EQ(tabWalk(SetDlg->TabSheet4).mid(0, 3), QStringList({"CheckBox1", "RzBitBtn1", "CheckBox2"}));

    // The mode is set before the form is shown, as the dialog is to be measured the way it opens
    // for a new user.
    UserForm->Mode = 0;
    UserForm->show();
    QApplication::processEvents();
    EXPECT_EQ(clippedTexts(UserForm), QStringList());
    EXPECT_EQ(tabWalk(UserForm), QStringList({"NameEdit", "PWEdit", "PW2Edit", "Button1", "Button2"}));
    save(UserForm, QStringLiteral("userform"));

    TLoginForm login;
    login.show();
    // Set by hand, so that the status text is measured without a login being tried.
    login.Label4->setText(QStringLiteral("正在登录..."));
    QApplication::processEvents();
    EXPECT_EQ(clippedTexts(&login), QStringList());
    EXPECT_EQ(tabWalk(&login), QStringList({"Edit1", "Edit2", "Button1", "Button2"}));
    save(&login, QStringLiteral("loginform"));

    // The forms are kept in globals. They are deleted and set to null here, so that the next test
    // in this process finds no pointer to a dead form.
    delete UserForm;
    UserForm = nullptr;
    delete SetDlg;
    SetDlg = nullptr;
}

TEST(SettingsPages, TypingPagesSequenceEditorAndItemInput)
{
    testsupport::Installation inst;
    // Written before the dialogs are made, so that it is in place whenever they read it. Section
    // [1] carries the delay step 延时500毫秒 as its item 2, on which the item input below depends.
    inst.writeSchema(QStringLiteral(
        "[Progtype]\nType=0\n[AutoRecord]\nAutoRecord=TRUE\nCount=6\n0=NAME\n1=Tab\n2=SEX\n3=Tab\n4=IDCODE\n5=Enter\n"
        "[1]\nAvailable=TRUE\nName=住宿登记\nKey=CTRL+F5\nCount=6\n0=NAME\n1=Tab\n2=延时500毫秒\n3=来宾\n4=YEAR\n5=PAGEDOWN\n"
        "DateFormat=2\n[2]\nAvailable=FALSE\nName=门禁\nKey=ALT+F9\n"));
    dialogs::RecordingDialogs dialogs;
    SetDlg = new TSetDlg;
    RecordForm = new TRecordForm;
    CustInputForm = new TCustInputForm;
    SetDlg->show();
    for (QWidget* page : {static_cast<QWidget*>(SetDlg->TabSheet6), static_cast<QWidget*>(SetDlg->TabSheet4)}) {
        SetDlg->RzPageControl1->setCurrentWidget(page);
        // Row 2 of the six has rows above it, which is why the button for moving up must be
        // enabled afterwards.
        if (page == SetDlg->TabSheet6)
            SetDlg->RightAutoRecordListView->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        EXPECT_EQ(clippedTexts(page), QStringList()) << page->objectName().toStdString();
        save(SetDlg, QStringLiteral("typing-%1").arg(page->objectName()));
    }
    EXPECT_EQ(SetDlg->MoveUpButton->isEnabled(), true);

    // Loads the entry of section [1] into the editor; the row picked next and the 500 at the end
    // come from it.
    SetDlg->LoadCustomRecord(1);
    RecordForm->show();
    // Rows count from 0 like the keys in the section, so this is the delay step.
    RecordForm->RightAutoRecordListView->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    EXPECT_EQ(clippedTexts(RecordForm), QStringList());
    EXPECT_TRUE(RecordForm->EditButton->isEnabled());
    EXPECT_EQ(tabWalk(RecordForm).mid(0, 5),
              QStringList({"CNameEdit", "NameCbb1", "NameCbb2", "LeftAutoRecordListView", "AutoAddButton"}));
    save(RecordForm, QStringLiteral("recordform"));

    for (bool edit : {false, true}) {
        // Set before show(), as the form opens by it: with false for a new text, with true on the
        // selected step, a delay. The form is hidden after each pass, so the second one opens it
        // anew.
        CustInputForm->EditMode = edit;
        CustInputForm->show();
        QApplication::processEvents();
        EXPECT_EQ(clippedTexts(CustInputForm), QStringList());
        EXPECT_EQ(CustInputForm->DelayRadioButton->isChecked(), edit);
        save(CustInputForm, edit ? QStringLiteral("custinput-delay") : QStringLiteral("custinput-text"));
        CustInputForm->hide();
    }
    // The number is taken out of the text of the selected step, 延时500毫秒; the field still holds it
    // after the form is hidden.
    EXPECT_EQ(CustInputForm->DelayEdit->text(), QStringLiteral("500"));

    // Taken down in the reverse order of their making, the settings dialog last.
    delete CustInputForm;
    CustInputForm = nullptr;
    delete RecordForm;
    RecordForm = nullptr;
    delete SetDlg;
    SetDlg = nullptr;
}

} // namespace
