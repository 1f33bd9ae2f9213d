/*
 * Evens out a photo's background and makes it transparent, in two independent steps that both take
 * the top-left pixel as the background colour. Flattening changes the caller's bitmap in place,
 * whereas the transparent picture is a new image. Transparency needs an exact colour match, so
 * near shades disappear only if they were flattened beforehand.
 */
#include "Photobackground.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The colour as the number the photo's background rule compares.
long long colourValue(QRgb rgb)
{
    // Blue weighs 65536 per step, so it dominates the comparison: with the limit 1500000 and red
    // and green equal, a blue difference of 22 (1441792) is flattened and one of 23 (1507328) is
    // not.
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace

void FlattenPhotoBackground(QImage& bitmap)
{
    FlattenPhotoBackground(bitmap, QRect(QPoint(10, 2), QPoint(79, 79)), 1500000);
}

void FlattenPhotoBackground(QImage& bitmap, const QRect& area, long long tolerance)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    // The loop below reads scan lines as QRgb, which needs 32 bits per pixel.
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_RGB32);
    const QRgb reference = bitmap.pixel(0, 0);
    const long long referenceValue = colourValue(reference);
    const int lastX = std::min(area.right(), bitmap.width() - 1);
    const int lastY = std::min(area.bottom(), bitmap.height() - 1);
    for (int y = std::max(area.top(), 0); y <= lastY; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = std::max(area.left(), 0); x <= lastX; ++x) {
            const long long difference = std::llabs(colourValue(line[x]) - referenceValue);
            if (difference != 0 && difference < tolerance)
                line[x] = reference;
        }
    }
}

QImage WithTransparentBackground(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return bitmap;
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides of the comparison, so it matches colour alone.
    const QRgb background = result.pixel(0, 0) | 0xff000000u;
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] | 0xff000000u) == background)
                line[x] = 0;
    }
    return result;
}
