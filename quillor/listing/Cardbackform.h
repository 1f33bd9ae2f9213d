#pragma once
// The card back form, painted into images, never shown.
#include "ui_CardBackForm.h"

#include <QWidget>

class TCardBackForm : public QWidget, public Ui::TCardBackForm {
    Q_OBJECT
public:
    explicit TCardBackForm(QWidget* parent = nullptr);

    // The same form size as the face; the two value labels in proportion.
    void LayoutCard(double s);
    void FitLabels();

    int FormWidth = 0;
    int FormHeight = 0;
};
