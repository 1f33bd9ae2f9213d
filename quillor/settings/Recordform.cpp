#include "Recordform.h"

TRecordForm::TRecordForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}
