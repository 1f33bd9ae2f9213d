#pragma once
// The user dialog: a new user or a new password.
#include "ui_UserForm.h"

#include <QDialog>

class TUserForm : public QDialog, public Ui::TUserForm {
    Q_OBJECT
public:
    explicit TUserForm(QWidget* parent = nullptr);
};
