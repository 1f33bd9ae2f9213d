#include "Customsetdlg.h"

TCustomSetDlg::TCustomSetDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
