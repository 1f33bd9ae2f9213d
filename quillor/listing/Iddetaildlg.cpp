#include "Iddetaildlg.h"

TIDDetailDlg::TIDDetailDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
