#pragma once
// The review form of a scanned document.
#include "ui_ScanIdForm.h"

#include <QDialog>

class TScanIdForm : public QDialog, public Ui::TScanIdForm {
    Q_OBJECT
public:
    explicit TScanIdForm(QWidget* parent = nullptr);
};
