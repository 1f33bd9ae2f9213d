#pragma once
// The card print preview: the card as it would print, on a drawn sheet.
#include "ui_ViewForm.h"

#include <QDialog>

class TViewForm : public QDialog, public Ui::TViewForm {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);

    int PrintKind = 0;   // the print dialog's kind: 2 record detail, 3 main window
    int CardDocType = 0; // the card's document type

    void FormShow();
    // A white sheet with a grey outline and a black shadow right and below.
    void DrawPaperFrame();

protected:
    void showEvent(QShowEvent* event) override;
};
