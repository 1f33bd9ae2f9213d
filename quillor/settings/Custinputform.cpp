#include "Custinputform.h"

TCustInputForm::TCustInputForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
