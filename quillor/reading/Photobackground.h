#pragma once
// The card photo's background: flattened to the colour of its top-left
// pixel, and that colour shown as transparent.
#include <QImage>
#include <QRect>

// Every pixel with x 10-79 and y 2-79 whose colour value (red in the low
// byte, green next, blue third) differs from the top-left pixel's by less
// than 1500000, but not by 0, takes the top-left pixel's colour. Only pixels
// inside the bitmap are touched, whatever its size; an empty bitmap is left
// alone. A bitmap that is not 32-bit RGB is converted to it first.
void FlattenPhotoBackground(QImage& bitmap);
// The same rule over another area of the bitmap and with another limit.
void FlattenPhotoBackground(QImage& bitmap, const QRect& area, long long tolerance);

// The bitmap with every pixel of its top-left pixel's colour transparent;
// an empty bitmap stays empty.
QImage WithTransparentBackground(const QImage& bitmap);
