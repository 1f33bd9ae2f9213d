#pragma once
// The custom sequence editor.
#include "ui_RecordForm.h"

#include <QDialog>

class TRecordForm : public QDialog, public Ui::TRecordForm {
    Q_OBJECT
public:
    explicit TRecordForm(QWidget* parent = nullptr);
};
