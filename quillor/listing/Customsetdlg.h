#pragma once
// The column chooser of the history list.
#include "ui_CustomSetDlg.h"

#include <QDialog>

class TCustomSetDlg : public QDialog, public Ui::TCustomSetDlg {
    Q_OBJECT
public:
    explicit TCustomSetDlg(QWidget* parent = nullptr);
};
