#pragma once
// The custom step input of the sequence editor: a text of the user's own
// (1-20 GBK bytes) or a pause of 0-9000 milliseconds.
#include "ui_CustInputForm.h"

#include <QDialog>

class TCustInputForm : public QDialog, public Ui::TCustInputForm {
    Q_OBJECT
public:
    explicit TCustInputForm(QWidget* parent = nullptr);

    // Set by the editor before it shows the dialog: true when the selected
    // step is edited, false for a new one.
    bool EditMode = false;

    // The caption of the step the dialog holds: the text as typed, or
    // "延时" n "毫秒".
    QString StepCaption() const;

    void FormShow();
    void TextRadioButtonClick();
    void DelayRadioButtonClick();
    // A character typed into DelayEdit: false when it is dropped.
    bool DelayEditKeyPress(QChar key);
    void DelayEditExit();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetDelayMode(bool delay);
};

// The milliseconds of a pause caption ("延时500毫秒" gives 500), or -1 when
// the caption is no pause of 0-9000 ms written in digits.
int PauseMilliseconds(const QString& caption);
// The caption of a pause.
QString PauseCaption(const QString& digits);
// A custom text the editor takes: neither empty nor "0" when trimmed.
bool IsAcceptedCustomText(const QString& text);
