// The record detail's card-image helpers that the main window shares:
// printing a bitmap at a device rectangle and blanking a card bitmap's frame.
#include "Iddetaildlg.h"

#include <QPainter>

void TIDDetailDlg::PrintBitmap(QPainter& canvas, int left, int top, int width, int height, const QImage& bitmap)
{
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return;
    // Printers here take true colour; no palette to realise.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(QRect(left, top, width, height), bitmap, bitmap.rect());
    canvas.restore();
}

void TIDDetailDlg::ClearCardFrame(QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    const int w = bitmap.width();
    const int hb = bitmap.height();
    const int b = w < 600 ? 1 : 2;
    const QRgb colour = bitmap.pixel(0, 0);
    const double middle = hb / 2.1;
    for (int y = 0; y < hb; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const bool band = y < b || y > hb - b - 1 || (middle - b - 1 < y && y < middle + 3);
        for (int x = 0; x < w; ++x)
            if (band || x < b || x > w - b - 1)
                row[x] = colour;
    }
}
