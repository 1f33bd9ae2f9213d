#include "Codeform.h"

TCardForm::TCardForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}
