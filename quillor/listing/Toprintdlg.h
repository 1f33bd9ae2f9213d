#pragma once
// The print options dialog.
#include "ui_ToPrintDlg.h"

#include <QDialog>

class TToPrintDlg : public QDialog, public Ui::TToPrintDlg {
    Q_OBJECT
public:
    explicit TToPrintDlg(QWidget* parent = nullptr);
};
