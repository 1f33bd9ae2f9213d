#pragma once
// The login dialog of the start-up.
#include "ui_LoginForm.h"

#include <QDialog>

class TLoginForm : public QDialog, public Ui::TLoginForm {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
};
