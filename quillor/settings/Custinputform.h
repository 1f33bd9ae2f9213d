#pragma once
// The custom step input of the sequence editor.
#include "ui_CustInputForm.h"

#include <QDialog>

class TCustInputForm : public QDialog, public Ui::TCustInputForm {
    Q_OBJECT
public:
    explicit TCustInputForm(QWidget* parent = nullptr);
};
