#include "Idcardselform.h"

TIdCardSelForm::TIdCardSelForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
