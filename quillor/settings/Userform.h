#pragma once
// The user dialog: a new user (mode 0) or a new password for the user
// selected in the settings dialog's list (mode 1). Changes to UserTable are
// made here at once, whatever becomes of the settings dialog.
#include "ui_UserForm.h"

#include <QDialog>

class TUserForm : public QDialog, public Ui::TUserForm {
    Q_OBJECT
public:
    explicit TUserForm(QWidget* parent = nullptr);

    int Mode = 0; // set by the caller before each showing

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Warn(const QString& text, QWidget* focus);
    void Fail(const QString& text);
};
