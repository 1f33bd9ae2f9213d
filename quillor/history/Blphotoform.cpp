#include "Blphotoform.h"

TBLPhotoForm::TBLPhotoForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}
