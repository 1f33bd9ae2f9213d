#pragma once
// The watch-list photo popup.
#include "ui_BLPhotoForm.h"

#include <QWidget>

class TBLPhotoForm : public QWidget, public Ui::TBLPhotoForm {
    Q_OBJECT
public:
    explicit TBLPhotoForm(QWidget* parent = nullptr);
};
