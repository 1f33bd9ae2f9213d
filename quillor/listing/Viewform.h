#pragma once
// The card print preview.
#include "ui_ViewForm.h"

#include <QDialog>

class TViewForm : public QDialog, public Ui::TViewForm {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);
};
