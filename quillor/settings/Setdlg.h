#pragma once
// The settings dialog; its controls are the live settings.
#include "ui_SetDlg.h"

#include <QDialog>

class TSetDlg : public QDialog, public Ui::TSetDlg {
    Q_OBJECT
public:
    explicit TSetDlg(QWidget* parent = nullptr);
};
