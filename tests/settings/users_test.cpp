// Users on the settings page, the user dialog and the login dialog against
// UserTable of a set-up installation.
#include "settingsfixture.h"

#include "settings/Loginform.h"
#include "settings/Users.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

using testsupport::Settings;

namespace {

// Fixture that compares what the page shows with what is stored: digestOf and rows ask UserTable
// directly, listed reads the list widget. A test can so tell a row written but not shown from one
// shown but not written.
class Users : public Settings {
public:
    // The rows u0, u1, ... go into the table past the dialog, all with the password "pw", so
    // LoadSettings has to follow before the list knows them. The login flag is set first because
    // the user controls are disabled while it is off and users exist.
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i)
            users::AddUser(QStringLiteral("u%1").arg(i), PasswordDigest(QStringLiteral("pw")));
        form().ShowLoginFlag = true;
        d().LoadSettings();
    }
    // Opens the user dialog with the button; the texts go into its boxes
    // before it is confirmed (closed with Cancel when it stays open).
    void userDialog(QPushButton* button, const QString& name, const QString& pw, const QString& pw2)
    {
        // Queued before the click, because the click does not return while the dialog is open; the
        // timer then fires inside the dialog's own event loop. The texts are captured by value.
        QTimer::singleShot(0, [=] {
            if (!UserForm->isVisible())
                return;
            // The name box is disabled when a password is changed. setText would overwrite even a
            // disabled box, so the name already in it is left alone.
            if (UserForm->NameEdit->isEnabled())
                UserForm->NameEdit->setText(name);
            UserForm->PWEdit->setText(pw);
            UserForm->PW2Edit->setText(pw2);
            UserForm->Button1->click();
            // Still visible means that Button1 refused the input. Without this second click the
            // dialog would stay open and button->click() below would never return.
            if (UserForm->isVisible())
                UserForm->Button2->click();
        });
        button->click();
        // A refused click shows no dialog: the filling must not wait for the next one.
        QApplication::processEvents();
    }
    // The name is pasted into the statement as it is, so it must hold no apostrophe.
    QString digestOf(const QString& name) const
    {
        return inst.queryKvo(QStringLiteral("SELECT UPW FROM UserTable WHERE UName='") + name + u'\'').toString();
    }
    int rows() const { return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM UserTable")).toInt(); }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < SetDlg->UserListView->count(); ++i)
            out << SetDlg->UserListView->item(i)->text();
        return out;
    }
    // The row must exist: item() gives null for a row outside the list.
    void select(int row)
    {
        d().UserListView->setCurrentRow(row);
        d().UserListView->item(row)->setSelected(true);
    }
};

TEST_F(Users, AddedUpToFifteenWithTrimmedNamesAndDigests)
{
    // 13 rows leave room for two: the trimmed name becomes the 14th, "last" the 15th, and "more"
    // meets the limit.
    addRows(13);
    // The two passwords differ only in the blanks around them, so this passes only if they are
    // trimmed before they are compared.
    userDialog(d().AddUserButton, QStringLiteral("  张三丰 "), QStringLiteral(" secret\t"), QStringLiteral("secret"));
    EXPECT_EQ(dialogs.messages(), QStringList());
    EXPECT_EQ(digestOf(QStringLiteral("张三丰")), PasswordDigest(QStringLiteral("secret")));
    EXPECT_EQ(listed().last(), QStringLiteral("张三丰"));
    // Tells a confirmed dialog from one that the helper had to close with Button2.
    EXPECT_EQ(UserForm->result(), QDialog::Accepted);

    userDialog(d().AddUserButton, QStringLiteral("last"), QStringLiteral("p"), QStringLiteral("p")); // the 15th
    EXPECT_EQ(rows(), 15);
    userDialog(d().AddUserButton, QStringLiteral("more"), QStringLiteral("p"), QStringLiteral("p"));
    // The exact list also shows that the two adds before left no message.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("最多只能有15个用户！")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(rows(), 15);
    EXPECT_EQ(listed().size(), 15);
}

TEST_F(Users, FirstUserAddedWithTheSwitchOffThenTheSwitchTakes)
{
    // With no user in the table the add button has to work although the switch is off, or the
    // first user could never be entered.
    form().ShowLoginFlag = false;
    d().LoadSettings();
    ASSERT_TRUE(d().AddUserButton->isEnabled());
    userDialog(d().AddUserButton, QStringLiteral("first"), QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs.messages(), QStringList());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("first")});
    // With a user the page is the switch's again.
    EXPECT_FALSE(d().AddUserButton->isEnabled());
    EXPECT_FALSE(d().UserListView->isEnabled());
    // A real click rather than setChecked, so that the page reacts as it does to a user. One user
    // exists by now, so switching on brings no message.
    d().LoginCheckBox->click();
    EXPECT_TRUE(d().LoginCheckBox->isChecked());
    EXPECT_EQ(dialogs.messages(), QStringList());
    for (QWidget* w : {static_cast<QWidget*>(d().UserListView), static_cast<QWidget*>(d().AddUserButton),
                       static_cast<QWidget*>(d().DelUserButton), static_cast<QWidget*>(d().ModifyPWButton)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    d().LoginCheckBox->click();
    EXPECT_FALSE(d().AddUserButton->isEnabled());
    EXPECT_FALSE(d().DelUserButton->isEnabled());
}

// Each case breaks one rule and expects one message, the dialog still open and the keyboard in the
// box to correct. The dialog is opened with show(), which returns at once, so the boxes are filled
// directly and no timer is needed.
TEST_F(Users, UserDialogRefusals)
{
    addRows(1);
    struct Case { const char* name; const char* pw; const char* pw2; const char* message; const char* caption; QWidget* focus; };
    // The texts are trimmed before the check for emptiness, so blanks count as empty. "a" against
    // "A" shows that passwords are compared with case, "U0" against the stored u0 that names are
    // not. U+1F600 has no GBK code.
    const Case cases[] = {
        {"  ", "a", "a", "用户名不能为空！", "警告", UserForm->NameEdit},
        {"n", " ", "a", "密码不能为空！", "警告", UserForm->PWEdit},
        {"n", "a", "", "确认密码不能为空！", "警告", UserForm->PW2Edit},
        {"n", "a", "A", "确认密码和密码不一致！", "警告", UserForm->PW2Edit},
        {"U0", "a", "a", "该用户已存在!", "警告", UserForm->NameEdit},
        {"n\U0001F600", "a", "a", "用户名含有不能使用的字符！", "警告", UserForm->NameEdit},
        {"n", "\U0001F600", "\U0001F600", "密码含有不能使用的字符！", "警告", UserForm->PWEdit},
    };
    for (const Case& c : cases) {
        dialogs.requests.clear();
        UserForm->Mode = 0;
        UserForm->show();
        UserForm->NameEdit->setText(QString::fromUtf8(c.name));
        UserForm->PWEdit->setText(QString::fromUtf8(c.pw));
        UserForm->PW2Edit->setText(QString::fromUtf8(c.pw2));
        UserForm->Button1->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        // value(0) gives an empty request when none was recorded, where [0] would stop the whole
        // run on an empty list.
        EXPECT_EQ(dialogs.requests.value(0).caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(UserForm->isVisible()) << c.message;
        EXPECT_EQ(UserForm->focusWidget(), c.focus) << c.message;
        // Closes the refused dialog, so that the next case opens it afresh.
        UserForm->Button2->click();
    }
    EXPECT_EQ(rows(), 1);

    // At most 8 GBK bytes are typed into each box.
    UserForm->NameEdit->setText(QStringLiteral("abcdefghij"));
    // Ten letters of one byte each are cut after the eighth.
    EXPECT_EQ(UserForm->NameEdit->text(), QStringLiteral("abcdefgh"));
    UserForm->PWEdit->setText(QStringLiteral("一二三四五"));
    // Each of these characters takes two bytes, so four fill the box and the fifth is dropped.
    EXPECT_EQ(UserForm->PWEdit->text(), QStringLiteral("一二三四"));
    UserForm->PW2Edit->setText(QStringLiteral("abc一二三"));
    // 3 + 2 + 2 makes 7 bytes; the third character would end at byte 9 and is left out whole, not
    // cut in half.
    EXPECT_EQ(UserForm->PW2Edit->text(), QStringLiteral("abc一二"));

    // A failed lookup stops the add: no insert is tried.
    inst.execKvo(QStringLiteral("DROP TABLE UserTable"));
    dialogs.requests.clear();
    userDialog(d().AddUserButton, QStringLiteral("new"), QStringLiteral("p"), QStringLiteral("p"));
    // A single message: an insert tried after the failed lookup would have added a second one.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("用户数据库打开错误!")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("u0")});
}

TEST_F(Users, DeletedButNeverTheLastOne)
{
    addRows(2);
    d().DelUserButton->click(); // nothing selected
    EXPECT_TRUE(dialogs.requests.isEmpty());

    select(1);
    // The recorded dialogs reply from this list, so the answer must be set before the click that
    // asks.
    dialogs.answers = {dialogs::Answer::No};
    d().DelUserButton->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("是否删除用户u1？")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("确认"));
    EXPECT_EQ(dialogs.requests[0].buttons, dialogs::Buttons::YesNo);
    EXPECT_EQ(rows(), 2);

    dialogs.requests.clear();
    dialogs.answers = {dialogs::Answer::Yes};
    // No new select() here: the refused question has left u1 selected.
    d().DelUserButton->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("u0")});

    select(0);
    dialogs.requests.clear();
    d().DelUserButton->click();
    // Only the refusal is recorded, so the question whether to delete is not even asked for the
    // last user.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("开启用户登录需要至少要有一个用户！")});
    EXPECT_EQ(rows(), 1);

    // A deletion that fails leaves the list.
    users::AddUser(QStringLiteral("u9"), PasswordDigest(QStringLiteral("x")));
    // u9 was added past the dialog; the reload puts it in row 1, below u0.
    d().LoadSettings();
    select(1);
    // Dropped only after the list is loaded, so there is still a row to select and the failure
    // comes from the deletion itself.
    inst.execKvo(QStringLiteral("DROP TABLE UserTable"));
    dialogs.requests.clear();
    dialogs.answers = {dialogs::Answer::Yes};
    d().DelUserButton->click();
    // The question comes first and the error after it, hence last().
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("删除用户数据库错误!"));
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(Users, NewPasswordForTheSelectedUser)
{
    addRows(2);
    d().ModifyPWButton->click(); // nothing selected: no dialog
    EXPECT_FALSE(UserForm->isVisible());

    select(1);
    QString shownName;
    bool nameEnabled = true;
    // Queued ahead of the timer in userDialog, so it sees the dialog as it was opened, before the
    // passwords are filled in and it closes. The locals outlive it, as it fires during the call
    // below.
    QTimer::singleShot(0, [&] {
        shownName = UserForm->NameEdit->text();
        nameEnabled = UserForm->NameEdit->isEnabled();
    });
    userDialog(d().ModifyPWButton, {}, QStringLiteral("new"), QStringLiteral("new"));
    EXPECT_EQ(shownName, QStringLiteral("u1"));
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(digestOf(QStringLiteral("u1")), PasswordDigest(QStringLiteral("new")));
    // The other user's digest is checked too: an update without the right condition would change
    // both rows.
    EXPECT_EQ(digestOf(QStringLiteral("u0")), PasswordDigest(QStringLiteral("pw")));

    // The user was removed meanwhile: nothing stored, and it is said.
    inst.execKvo(QStringLiteral("DELETE FROM UserTable WHERE UName='u1'"));
    // The list was not reloaded and still offers u1. The update then meets no row, and that has to
    // be reported like a failure.
    userDialog(d().ModifyPWButton, {}, QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("修改用户数据库错误!")});
    EXPECT_EQ(rows(), 1);
}

// Confirming the user dialog writes to UserTable at once, so leaving the settings without taking
// them does not undo the new user.
TEST_F(Users, AddedUserStaysAfterTheSettingsAreCancelled)
{
    addRows(1);
    runSettings(
        [&] { userDialog(d().AddUserButton, QStringLiteral("kept"), QStringLiteral("p"), QStringLiteral("p")); }, false);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(listed(), QStringList({"u0", "kept"}));
}

TEST(LoginDelay, GrowsWithEachFailureUpToItsBound)
{
    // The wait doubles from 250 ms: the third failure gives 250 * 2 * 2 = 1000, the sixth 8000,
    // where it stays. 40 checks that a long row of failures does not run out of the integer's
    // range.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 250}, {2, 500}, {3, 1000}, {5, 4000}, {6, 8000}, {40, 8000}};
    for (const auto& [failures, ms] : cases)
        EXPECT_EQ(TLoginForm::RetryDelayMs(failures), ms) << failures;
}

TEST_F(Users, LoginPassesRefusesAndWaitsAfterFailures)
{
    users::AddUser(QStringLiteral("Op"), PasswordDigest(QStringLiteral("right")));
    // The same digest in lower case, for the attempt further down that must fail despite the right
    // password.
    users::AddUser(QStringLiteral("lower"), PasswordDigest(QStringLiteral("pw")).toLower());
    TLoginForm login;
    login.show();
    const auto attempt = [&](const QString& name, const QString& pw) {
        dialogs.requests.clear();
        login.Edit1->setText(name);
        login.Edit2->setText(pw);
        // click() does nothing on a disabled button, so an attempt made during the wait leaves no
        // message and no result.
        login.Button1->click();
    };
    const auto waitForControls = [&] {
        // The limit lies well above the longest wait of 8000 ms.
        return waitUntil([&] { return login.Button1->isEnabled(); }, 20000);
    };

    attempt(QStringLiteral(" "), QStringLiteral("x"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("用户名不能为空！")});
    EXPECT_TRUE(login.Button1->isEnabled()); // not a guess: no wait
    EXPECT_EQ(login.Label4->text(), QStringLiteral("登录失败"));
    attempt(QStringLiteral("op"), QString());
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("密码不能为空")});

    // An unknown name counts as a guess just as a wrong password does, so this is the first
    // failure.
    attempt(QStringLiteral("nobody"), QStringLiteral("x"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("无此用户!")});
    EXPECT_FALSE(login.Button1->isEnabled());
    EXPECT_TRUE(login.Button2->isEnabled()); // Cancel stays usable
    EXPECT_TRUE(login.Waiting());
    attempt(QStringLiteral("op"), QStringLiteral("right")); // during the wait: not taken
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(login.result(), 0);
    ASSERT_TRUE(waitForControls());

    attempt(QStringLiteral("op"), QStringLiteral("wrong"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("密码错误！")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("op"));
    EXPECT_EQ(login.Edit2->text(), QString());
    EXPECT_EQ(login.Label4->text(), QStringLiteral("登录失败"));
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(waitForControls());
    // The second failure waits 500 ms, so at least 450 are asked for; the first one's 250 would
    // not pass. The 50 ms allow for the time gone between the start of the wait and the start of
    // this timer.
    EXPECT_GE(waited.elapsed(), TLoginForm::RetryDelayMs(2) - 50); // the second guess waits longer
    EXPECT_EQ(login.focusWidget(), login.Edit2);

    attempt(QStringLiteral("lower"), QStringLiteral("pw")); // a lower-case digest never matches
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("密码错误！")});
    ASSERT_TRUE(waitForControls());

    // Stored as "Op" with "right": the name is matched without case, and the blanks around both
    // texts are dropped.
    attempt(QStringLiteral(" OP "), QStringLiteral("  right "));
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(login.result(), QDialog::Accepted);

    // The table cannot be read.
    TLoginForm again;
    again.show();
    inst.execKvo(QStringLiteral("DROP TABLE UserTable"));
    dialogs.requests.clear();
    again.Edit1->setText(QStringLiteral("op"));
    again.Edit2->setText(QStringLiteral("right"));
    again.Button1->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("用户数据库打开错误!")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    // A table that cannot be read says nothing about the password, so no wait follows.
    EXPECT_TRUE(again.Button1->isEnabled());
}

TEST(Digests, ComparedWholeAndExactly)
{
    const QString a = PasswordDigest(QStringLiteral("pw"));
    // 32 hexadecimal digits in upper case, the form in which digests are stored and compared.
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(a, a.toUpper());
    EXPECT_TRUE(SameDigest(a, PasswordDigest(QStringLiteral("pw"))));
    EXPECT_FALSE(SameDigest(a, a.toLower()));
    // A matching beginning is not enough: 31 of the 32 digits are refused.
    EXPECT_FALSE(SameDigest(a, a.left(31)));
    EXPECT_FALSE(SameDigest(a, QString()));
    // The GBK bytes are digested: 中 is D6 D0.
    EXPECT_EQ(PasswordDigest(QStringLiteral("中")), QStringLiteral("533F270B0568BD6A6F05B99E6907E008"));
    EXPECT_TRUE(FitsGbk(QStringLiteral("张三abc")));
    EXPECT_FALSE(FitsGbk(QStringLiteral("\U0001F600")));
    // Only the ends are trimmed; the blank between a and b stays.
    EXPECT_EQ(TrimmedUserText(QStringLiteral("\t a b \n")), QStringLiteral("a b"));
}

} // namespace
