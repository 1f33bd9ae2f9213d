#include "Cardbackform.h"

TCardBackForm::TCardBackForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}
