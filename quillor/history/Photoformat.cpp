#include "Photoformat.h"

#include "dewlt.h"
#include "jpeg.h"
#include "wlt.h"

#include <QBuffer>

namespace {

bool startsWith(const QByteArray& bytes, const char* head, int n)
{
    return bytes.size() >= n && std::equal(head, head + n, bytes.constData());
}

} // namespace

int DetectPhotoFormat(QByteArray& photo)
{
    if (startsWith(photo, "\xFF\xD8\xFF", 3))
        return PhotoJpeg;
    if (startsWith(photo, "NVWL", 4)) {
        if (const auto jpegBytes = wlt::unwrap(photo)) {
            const QImage decoded = jpeg::decode(*jpegBytes);
            if (!decoded.isNull()) {
                QByteArray bmp;
                QBuffer buffer(&bmp);
                buffer.open(QIODevice::WriteOnly);
                decoded
                    .scaled(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB888)
                    .save(&buffer, "BMP");
                photo = bmp;
            }
        }
        return PhotoBitmap;
    }
    return PhotoUnsupported;
}

QImage LoadStoredPhoto(const QByteArray& bytes)
{
    QByteArray photo = bytes;
    switch (DetectPhotoFormat(photo)) {
    case PhotoJpeg:
        return jpeg::decode(photo);
    case PhotoBitmap:
        return QImage::fromData(photo, "BMP");
    default:
        return {};
    }
}
