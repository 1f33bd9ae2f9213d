#pragma once
// The custom sequence editor: the name, hot key, steps and formats of one
// of the eight custom sequences. It reads and writes no file; the settings
// dialog loads its controls before it is shown and takes them back after OK.
#include "ui_RecordForm.h"

#include <QDialog>

struct StepListControls;

class TRecordForm : public QDialog, public Ui::TRecordForm {
    Q_OBJECT
public:
    explicit TRecordForm(QWidget* parent = nullptr);

    // The sequence being edited (1-8), set by the caller before showing.
    int SequenceNumber = 1;

    // The hot-key code of the two key boxes: modifier index * 256 + key index.
    int HotKeyCode() const;

    void FormShow();
    void LeftAutoRecordListViewSelectItem();
    void RightAutoRecordListViewSelectItem();
    void LeftAutoRecordListViewEnter();
    void RightAutoRecordListViewEnter();
    void LeftAutoRecordListViewDblClick();
    void RightAutoRecordListViewDblClick();
    void AutoAddButtonClick();
    void AutoDelButtonClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    void EditButtonClick();
    // Any other input control taking the focus.
    void InputControlEnter();
    void OKBtnClick();
    // The checks of OK: true when the editor may close.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StepListControls lists() const;
    void AddSelectedLeftItem();
    void MoveStep(int direction, const QString& endMessage);
};
