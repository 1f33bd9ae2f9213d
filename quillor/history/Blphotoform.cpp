/*
 * Shows one photo in a frameless, slightly see-through tool window and hides it again. ShowPhoto
 * prepares the image, then sizes, places, shows and activates the window. Clicks on the panel or
 * image come through the event filter, other clicks through mouseReleaseEvent, and loss of
 * activation through changeEvent. Each of these ends in hide(), so the same object can show the
 * next photo.
 */
#include "Blphotoform.h"

#include "reading/Photobackground.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QWindow>

TBLPhotoForm::TBLPhotoForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowOpacity(240.0 / 255.0);
    Panel1->installEventFilter(this);
    Image1->installEventFilter(this);
}

void TBLPhotoForm::ShowPhoto(const QImage& photo, const QPoint& topLeft)
{
    // A separate image value takes the flattening, so the caller's photo stays as it was.
    QImage bitmap = photo;
    FlattenPhotoBackground(bitmap);
    Image1->setPixmap(QPixmap::fromImage(WithTransparentBackground(bitmap)));
    resize(photo.size());
    move(topLeft);
    // Over a modal window (the hit browser) the popup must take clicks too.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        // winId() creates the native window; before the first show windowHandle() would otherwise
        // be null.
        winId();
        if (windowHandle() && modal->windowHandle())
            windowHandle()->setTransientParent(modal->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void TBLPhotoForm::FormClick() { hide(); }
void TBLPhotoForm::Panel1Click() { hide(); }
void TBLPhotoForm::Image1Click() { hide(); }
void TBLPhotoForm::FormDeactivate() { hide(); }

bool TBLPhotoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Panel1)
            Panel1Click();
        else if (watched == Image1)
            Image1Click();
    }
    return QWidget::eventFilter(watched, event);
}

void TBLPhotoForm::mouseReleaseEvent(QMouseEvent* event)
{
    FormClick();
    QWidget::mouseReleaseEvent(event);
}

void TBLPhotoForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
    QWidget::changeEvent(event);
}
