#pragma once
// The review form of a scanned document: the page above the recognised
// fields, arranged for the document type, with key filters, and checks
// before it accepts.
#include "Scanreview.h"
#include "ui_ScanIdForm.h"

#include <QDialog>

class QLineEdit;

class TScanIdForm : public QDialog, public Ui::TScanIdForm {
    Q_OBJECT
public:
    explicit TScanIdForm(QWidget* parent = nullptr);

    int DocType = 1; // 1 first-generation card, 2 driving permit, 3 passport

    // Shows, hides, empties and relabels the fields for DocType.
    void ArrangeForDocType();
    // The scanned page, stretched in proportion into Image1.
    void SetPage(const QImage& page);
    ScanReviewFields Fields() const;
    // True when the form may close with OK; otherwise the first failure
    // has been shown.
    bool FormCloseQuery();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanEdit EditKind(QObject* edit) const;
};
