#include "Setdlg.h"

TSetDlg::TSetDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
