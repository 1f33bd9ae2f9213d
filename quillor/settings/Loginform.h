#pragma once
// The login dialog of the start-up: OK lets the start go on, Cancel ends
// the program. Each failed attempt makes the next wait longer.
#include "ui_LoginForm.h"

#include <QDialog>

class QTimer;

class TLoginForm : public QDialog, public Ui::TLoginForm {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click();

    // The wait after the n-th failed attempt in a row.
    static int RetryDelayMs(int failures);
    // True while a failed attempt's wait runs and the controls stay off.
    bool Waiting() const;

private:
    void SetControlsEnabled(bool enabled);
    // Reports a refusal; the controls come back at once, or after the wait
    // when the attempt counts as a failed guess.
    void Refuse(const QString& text, const QString& caption, QWidget* focus, bool counts);

    QTimer* RetryTimer;
    QWidget* RetryFocus = nullptr;
    int Failures = 0;
};
