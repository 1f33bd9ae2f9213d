/*
 * Holds a picture and asks Qt for a repaint whenever it is set or cleared.
 */
#include "Cardimage.h"

#include <QPainter>

TCardImage::TCardImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TCardImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TCardImage::clear()
{
    picture_ = QImage();
    update();
}

void TCardImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    // A 200 x 100 picture in a 100 x 100 widget becomes 100 x 50 and leaves the lower half
    // unpainted.
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), fitted), picture_);
}
