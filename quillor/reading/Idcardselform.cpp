/*
 * Wires the dialog's buttons and reads the choice from its radio buttons, with type 1 when neither
 * of the other two is checked.
 */
#include "Idcardselform.h"

TIdCardSelForm::TIdCardSelForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TIdCardSelForm::ChosenType() const
{
    if (RadioButton2->isChecked())
        return 2;
    if (RadioButton3->isChecked())
        return 3;
    return 1;
}
