#pragma once
// The card back form, painted into images, never shown.
#include "ui_CardBackForm.h"

#include <QWidget>

class TCardBackForm : public QWidget, public Ui::TCardBackForm {
    Q_OBJECT
public:
    explicit TCardBackForm(QWidget* parent = nullptr);
};
