#pragma once
// The work files in the program folder: the scan's (the page, the portrait,
// the scaled photo), read and written without following symbolic links, and
// the photo decoder's bitmap.
#include <QImage>
#include <QString>

// The image of a regular file; null when it is missing, a link, not a
// regular file or not an image.
QImage LoadWorkImage(const QString& path);
// Writes the image as a BMP file, replacing a regular file of that name.
bool SaveWorkBitmap(const QImage& image, const QString& path);
// The decoder's photo.bmp as QImage reads it; in the decoder's own form it is
// read without QImage's general reader, any other image through it.
QImage LoadDecodedPhoto(const QString& path);
