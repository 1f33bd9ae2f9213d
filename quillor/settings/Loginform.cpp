/*
 * Checks a name and password against the stored digest and closes the dialog as accepted only when
 * they match. Button1Click locks the inputs and tests the entries in turn; each failure goes
 * through Refuse, which is responsible for unlocking them. A missing entry or a database error
 * unlocks at once, while an unknown user or a wrong password raises Failures and leaves unlocking
 * to RetryTimer.
 */
#include "Loginform.h"

#include "Users.h"
#include "dialogs.h"
#include "reading/Handlerguard.h"

#include <QTimer>
#include <algorithm>

namespace {
constexpr int FirstDelayMs = 250;
constexpr int LongestDelayMs = 8000;
} // namespace

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent), RetryTimer(new QTimer(this))
{
    setupUi(this);
    setFixedSize(size());
    for (QLineEdit* edit : {Edit1, Edit2})
        LimitToGbkBytes(edit, UserTextBytes);
    ShowPasswordAsStars(Edit2);
    RetryTimer->setSingleShot(true);
    // Ends the wait: the controls come back first, because a disabled widget cannot take the
    // focus.
    connect(RetryTimer, &QTimer::timeout, this, [this] {
        SetControlsEnabled(true);
        if (RetryFocus)
            RetryFocus->setFocus();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Button2Click(); }); });
}

// Doubles from 250 ms: failures 1, 2 and 3 give 250, 500 and 1000, and the sixth reaches 8000.
// Capping the shift at 5 keeps later counts at 8000 without overflowing the int.
int TLoginForm::RetryDelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    const int shift = std::min(failures - 1, 5);
    return std::min(FirstDelayMs << shift, LongestDelayMs);
}

bool TLoginForm::Waiting() const
{
    return RetryTimer->isActive();
}

void TLoginForm::SetControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(Edit2)})
        w->setEnabled(enabled);
}

void TLoginForm::Refuse(const QString& text, const QString& caption, QWidget* focus, bool counts)
{
    // The caption also picks the icon: the error caption gives the error icon, any other the
    // warning icon.
    dialogs::message(this, text, caption, caption == QLatin1String("错误") ? dialogs::Icon::Error : dialogs::Icon::Warning);
    Label4->setText(QStringLiteral("登录失败"));
    RetryFocus = focus;
    if (counts) {
        ++Failures;
        // Cancel stays usable while the wait runs.
        Button2->setEnabled(true);
        RetryTimer->start(RetryDelayMs(Failures));
        return;
    }
    SetControlsEnabled(true);
    if (focus)
        focus->setFocus();
}

void TLoginForm::Button1Click()
{
    // A call during the wait does nothing, so it neither counts nor restarts the timer.
    if (Waiting())
        return;
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2)})
        w->setEnabled(false);
    Label4->setText(QStringLiteral("正在登录..."));

    const QString name = TrimmedUserText(Edit1->text());
    const QString password = TrimmedUserText(Edit2->text());
    if (name.isEmpty())
        return Refuse(QStringLiteral("用户名不能为空！"), QStringLiteral("警告"), Edit1, false);
    if (password.isEmpty())
        return Refuse(QStringLiteral("密码不能为空"), QStringLiteral("警告"), Edit2, false);
    std::optional<QString> stored;
    try {
        stored = users::StoredDigest(name);
    } catch (const std::exception&) {
        // A failed lookup says nothing about the password, so it is not counted and adds no wait.
        return Refuse(QStringLiteral("用户数据库打开错误!"), QStringLiteral("错误"), nullptr, false);
    }
    if (!stored)
        return Refuse(QStringLiteral("无此用户!"), QStringLiteral("警告"), Edit1, true);
    // A password GBK cannot hold was never stored: it matches no digest.
    if (!FitsGbk(password) || !SameDigest(PasswordDigest(password), *stored)) {
        // The name stays, so only the password has to be typed again.
        Edit2->clear();
        return Refuse(QStringLiteral("密码错误！"), QStringLiteral("警告"), Edit2, true);
    }
    accept();
}

void TLoginForm::Button2Click()
{
    reject();
}
