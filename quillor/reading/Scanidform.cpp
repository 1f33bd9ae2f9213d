#include "Scanidform.h"

TScanIdForm::TScanIdForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
