#pragma once
// Photos kept in the watch lists: JPEG data or the card photo format.
#include <QByteArray>
#include <QImage>

enum PhotoFormat { UnsupportedPhoto = 0, JpegPhoto = 1, CardPhoto = 2 };

// Tells the format of the photo bytes. A card photo is turned into the
// decoder's bitmap (BMP bytes) in place; when its picture cannot be decoded
// the bytes are emptied, so loading the bitmap fails.
int DetectPhotoFormat(QByteArray& stream);

// The image of stored photo bytes of either format; null when they do not load.
QImage LoadStoredPhoto(const QByteArray& bytes);
