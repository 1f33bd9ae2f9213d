/*
 * Checks the name and the two password entries, then stores a new user or a new password digest at
 * once. Mode picks the branch both when the boxes are filled on showing and when the entry is
 * confirmed, so it must be set before the dialog is shown. A failed check or a database error
 * shows a message and leaves the dialog open, and it is accepted once the store has succeeded.
 */
#include "Userform.h"

#include "Setdlg.h"
#include "Users.h"
#include "dialogs.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"

#include <QShowEvent>

TUserForm::TUserForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // setupUi has to come first, as the size fixed here is the one it sets.
    setFixedSize(size());
    // The limit of 8 bytes holds four Chinese characters or eight Latin letters.
    for (QLineEdit* edit : {NameEdit, PWEdit, PW2Edit})
        LimitToGbkBytes(edit, UserTextBytes);
    for (QLineEdit* edit : {PWEdit, PW2Edit})
        ShowPasswordAsStars(edit);
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Button2Click(); }); });
}

void TUserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Filling the boxes again then would wipe out what the user had typed.
    if (!event->spontaneous())
        RunGuarded(this, [this] { FormShow(); });
}

void TUserForm::FormShow()
{
    if (Mode == 0) {
        NameEdit->clear();
        PWEdit->clear();
        PW2Edit->clear();
        NameEdit->setEnabled(true);
        NameEdit->setFocus();
        return;
    }
    // A password change takes the name from the selected list entry and locks it. Without a
    // selected entry the boxes keep what they held before.
    const QListWidgetItem* item = SetDlg ? SetDlg->UserListView->currentItem() : nullptr;
    if (item && item->isSelected()) {
        NameEdit->setText(item->text());
        NameEdit->setEnabled(false);
        PWEdit->clear();
        PW2Edit->clear();
        PWEdit->setFocus();
    }
}

void TUserForm::Warn(const QString& text, QWidget* focus)
{
    dialogs::message(this, text, QStringLiteral("警告"), dialogs::Icon::Warning);
    if (focus)
        focus->setFocus();
}

void TUserForm::Fail(const QString& text)
{
    dialogs::message(this, text, QStringLiteral("错误"), dialogs::Icon::Error);
}

void TUserForm::Button1Click()
{
    // Trimming comes before the checks, so an entry of blanks alone counts as empty and blanks
    // around a password do not make the two entries differ.
    const QString name = TrimmedUserText(NameEdit->text());
    const QString password = TrimmedUserText(PWEdit->text());
    const QString confirmation = TrimmedUserText(PW2Edit->text());
    if (name.isEmpty())
        return Warn(QStringLiteral("用户名不能为空！"), NameEdit);
    if (password.isEmpty())
        return Warn(QStringLiteral("密码不能为空！"), PWEdit);
    if (confirmation.isEmpty())
        return Warn(QStringLiteral("确认密码不能为空！"), PW2Edit);
    if (password != confirmation)
        return Warn(QStringLiteral("确认密码和密码不一致！"), PW2Edit);
    // Characters the settings' code page cannot hold would all turn into
    // "?": two such names or passwords would be one.
    if (!FitsGbk(name))
        return Warn(QStringLiteral("用户名含有不能使用的字符！"), NameEdit);
    if (!FitsGbk(password))
        return Warn(QStringLiteral("密码含有不能使用的字符！"), PWEdit);

    const QString digest = PasswordDigest(password);
    if (Mode == 0) {
        std::optional<QString> existing;
        try {
            // A failed lookup must not pass for a free name, so it ends here with its own message
            // before anything is inserted.
            existing = users::StoredDigest(name);
        } catch (const std::exception&) {
            return Fail(QStringLiteral("用户数据库打开错误!"));
        }
        if (existing)
            return Warn(QStringLiteral("该用户已存在!"), NameEdit);
        try {
            users::AddUser(name, digest);
        } catch (const std::exception&) {
            return Fail(QStringLiteral("增加用户错误!"));
        }
        // The list gets the name after the insert has succeeded, so it does not show a user who
        // was not stored.
        if (SetDlg)
            SetDlg->UserListView->addItem(name);
    } else {
        int changed = 0;
        try {
            changed = users::SetPassword(name, digest);
        } catch (const std::exception&) {
            return Fail(QStringLiteral("修改用户数据库错误!"));
        }
        // The user was removed meanwhile: nothing was stored.
        if (changed == 0)
            return Fail(QStringLiteral("修改用户数据库错误!"));
    }
    accept();
}

void TUserForm::Button2Click()
{
    reject();
}
