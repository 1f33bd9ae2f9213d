#include "Photoformat.h"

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
    stream.clear();
    if (!bitmap.isNull()) {
        QBuffer out(&stream);
        out.open(QIODevice::WriteOnly);
        bitmap.save(&out, "BMP");
    }
    return CardPhoto;
}
