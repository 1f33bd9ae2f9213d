#pragma once
// The card face form, painted into images, never shown.
#include "ui_CardForm.h"

#include <QWidget>

class TCardForm : public QWidget, public Ui::TCardForm {
    Q_OBJECT
public:
    explicit TCardForm(QWidget* parent = nullptr);
};
