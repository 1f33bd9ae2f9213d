#pragma once
// Stored photos: JPEG bytes, or the reader's card photo block, which is
// decoded in memory into the 102 x 126 bitmap the photo decoder makes.
#include <QByteArray>
#include <QImage>

enum PhotoFormat : int { PhotoUnsupported = 0, PhotoJpeg = 1, PhotoBitmap = 2 };

// Tells the format by the first bytes. A card photo block is replaced by its
// decoded bitmap (BMP bytes); one that does not decode is left as it was and
// still answers PhotoBitmap, so that loading it reports the failure.
int DetectPhotoFormat(QByteArray& photo);

// The image of stored photo bytes of either format; null when they do not load.
QImage LoadStoredPhoto(const QByteArray& bytes);
