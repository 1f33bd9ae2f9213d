/*
 * Turns stored photo bytes into an image: the format DetectPhotoFormat returns picks the decoder,
 * and LoadStoredPhoto hands it a copy because a card photo is rewritten as BMP bytes in place.
 */
#include "Photoformat.h"

#include "jpeg.h"
#include "photobitmap.h"
#include "wlt.h"

#include <QBuffer>

int DetectPhotoFormat(QByteArray& stream)
{
    if (stream.startsWith("\xFF\xD8\xFF"))
        return JpegPhoto;
    const auto jpeg = wlt::unwrap(stream);
    if (!jpeg)
        return UnsupportedPhoto;
    const QImage bitmap = wlt::photoBitmap(*jpeg);
    // Writing over longer old content would leave its tail behind the BMP.
    stream.clear();
    if (!bitmap.isNull()) {
        QBuffer out(&stream);
        out.open(QIODevice::WriteOnly);
        bitmap.save(&out, "BMP");
    }
    return CardPhoto;
}

QImage LoadStoredPhoto(const QByteArray& bytes)
{
    QByteArray photo = bytes;
    switch (DetectPhotoFormat(photo)) {
    case JpegPhoto:
        return jpeg::decode(photo);
    case CardPhoto:
        return QImage::fromData(photo, "BMP");
    default:
        return {};
    }
}
