#pragma once
// The document type choice before a scan. The choice stays for the next scan.
#include "ui_IdCardSelForm.h"

#include <QDialog>

class TIdCardSelForm : public QDialog, public Ui::TIdCardSelForm {
    Q_OBJECT
public:
    explicit TIdCardSelForm(QWidget* parent = nullptr);

    // 1 first-generation card, 2 driving permit, 3 passport.
    int ChosenType() const;
};
