#include "Userform.h"

TUserForm::TUserForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
