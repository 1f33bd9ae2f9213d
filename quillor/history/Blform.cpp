#include "Blform.h"

TBLFrm::TBLFrm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}
