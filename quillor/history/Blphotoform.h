#pragma once
// The watch-list photo popup: one stored photo at the mouse pointer, gone
// at the next click on it or when it loses activation.
#include "ui_BLPhotoForm.h"

#include <QImage>
#include <QWidget>

class TBLPhotoForm : public QWidget, public Ui::TBLPhotoForm {
    Q_OBJECT
public:
    explicit TBLPhotoForm(QWidget* parent = nullptr);

    // The photo at its own size, its background flattened and shown as the
    // popup's white, with the top-left corner at the given screen position.
    void ShowPhoto(const QImage& photo, const QPoint& topLeft);

    void FormClick();
    void Panel1Click();
    void Image1Click();
    void FormDeactivate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
