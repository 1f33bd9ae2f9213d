#pragma once
// The scan's work files in the program folder (the page, the portrait, the
// scaled photo), read and written without following symbolic links.
#include <QImage>
#include <QString>

// The image of a regular file; null when it is missing, a link, not a
// regular file or not an image.
QImage LoadWorkImage(const QString& path);
// Writes the image as a BMP file, replacing a regular file of that name.
bool SaveWorkBitmap(const QImage& image, const QString& path);
