#include "Viewform.h"

TViewForm::TViewForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
