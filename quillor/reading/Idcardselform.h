#pragma once
// The document type choice before a scan.
#include "ui_IdCardSelForm.h"

#include <QDialog>

class TIdCardSelForm : public QDialog, public Ui::TIdCardSelForm {
    Q_OBJECT
public:
    explicit TIdCardSelForm(QWidget* parent = nullptr);
};
