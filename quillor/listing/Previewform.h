#pragma once
// The list print preview.
#include "ui_PreviewForm.h"

#include <QDialog>

class TPreviewForm : public QDialog, public Ui::TPreviewForm {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
};
