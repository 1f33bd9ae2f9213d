/*
 * Builds the form's widgets from its generated UI class.
 */
#include "Bleditform.h"

TBLEditForm::TBLEditForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}
