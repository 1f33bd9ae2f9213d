#include "Photobackground.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int FirstX = 10, LastX = 79;
constexpr int FirstY = 2, LastY = 79;
constexpr long long Tolerance = 1500000;

// The colour as the number the photo's background rule compares.
long long colourValue(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace

void FlattenPhotoBackground(QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_RGB32);
    const QRgb reference = bitmap.pixel(0, 0);
    const long long referenceValue = colourValue(reference);
    const int lastX = std::min(LastX, bitmap.width() - 1);
    const int lastY = std::min(LastY, bitmap.height() - 1);
    for (int y = FirstY; y <= lastY; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = FirstX; x <= lastX; ++x) {
            const long long difference = std::llabs(colourValue(line[x]) - referenceValue);
            if (difference != 0 && difference < Tolerance)
                line[x] = reference;
        }
    }
}

QImage WithTransparentBackground(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return bitmap;
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = result.pixel(0, 0) | 0xff000000u;
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] | 0xff000000u) == background)
                line[x] = 0;
    }
    return result;
}
