#include "Toprintdlg.h"

TToPrintDlg::TToPrintDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
