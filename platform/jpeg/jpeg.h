#pragma once
// JPEG compression and decompression over libjpeg.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace jpeg {

// Encodes the image at the given quality (1-100). Empty on failure or for a
// null image.
QByteArray encode(const QImage& image, int quality);
// Encodes at libjpeg's default settings.
QByteArray encode(const QImage& image);

// Decodes JPEG bytes or a JPEG file to a 24-bit image; a null image when the
// data is not a JPEG image libjpeg can read, or would take more than 256 MB.
// Damaged image data after a sound header decodes as far as libjpeg can
// recover it (a cut-off file keeps its top rows), as image viewers show it.
QImage decode(const QByteArray& bytes);
QImage decodeFile(const QString& path);

} // namespace jpeg
