#pragma once
// The record detail dialog of the history list.
#include "ui_IDDetailDlg.h"

#include <QDialog>

class TIDDetailDlg : public QDialog, public Ui::TIDDetailDlg {
    Q_OBJECT
public:
    explicit TIDDetailDlg(QWidget* parent = nullptr);
};
