/*
 * Turns a card photo's JPEG into a bitmap of fixed size, and converts between bitmaps and Windows
 * bitmap files in memory. photoBitmap() delivers the RGB888 pixels that bitmapFile() insists on,
 * and readBitmapFile() accepts the header layout bitmapFile() writes. Failures come back as a null
 * image or empty bytes.
 */
#include "photobitmap.h"

#include "dewlt.h"
#include "jpeg.h"

#include <QtEndian>

#include <cstring>

namespace wlt {

namespace {

// A file header of 14 bytes, then an information header of 40; no colour table.
constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PixelsAt = FileHeaderSize + InfoHeaderSize;
// The resolution written for an image without one: 72 dots an inch.
constexpr int DefaultDotsPerMeter = 2834;

// Rows of 24-bit pixels, each padded to four bytes.
qsizetype rowBytes(int width) { return (qsizetype(width) * 24 + 31) / 32 * 4; }

// These work on unaligned addresses, which the header needs: its fields start at offsets such as 2
// and 10.
void put16(char* at, quint16 v) { qToLittleEndian(v, at); }
void put32(char* at, qint32 v) { qToLittleEndian(v, at); }
qint32 get32(const char* at) { return qFromLittleEndian<qint32>(at); }
quint16 get16(const char* at) { return qFromLittleEndian<quint16>(at); }

} // namespace

QImage photoBitmap(const QByteArray& jpeg)
{
    const QImage photo = jpeg::decode(jpeg);
    if (photo.isNull())
        return {};
    // The conversion comes last because smooth scaling may return another pixel format.
    return photo.scaled(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

QByteArray bitmapFile(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.format() != QImage::Format_RGB888)
        return {};
    const int width = bitmap.width();
    const int height = bitmap.height();
    // For a width of 102 this is 308: 306 bytes of pixels and 2 of padding.
    const qsizetype row = rowBytes(width);
    // Filled with zeros, so the reserved header fields and the row padding need no writing.
    QByteArray file(PixelsAt + row * height, '\0');
    char* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, qint32(file.size()));
    put32(h + 10, PixelsAt);
    put32(h + 14, InfoHeaderSize);
    put32(h + 18, width);
    put32(h + 22, height); // positive: the bottom row first
    put16(h + 26, 1);      // planes
    put16(h + 28, 24);     // bits a pixel
    put32(h + 30, 0);      // no compression
    put32(h + 34, qint32(row * height));
    put32(h + 38, bitmap.dotsPerMeterX() ? bitmap.dotsPerMeterX() : DefaultDotsPerMeter);
    put32(h + 42, bitmap.dotsPerMeterY() ? bitmap.dotsPerMeterY() : DefaultDotsPerMeter);
    // No colours used or important (bytes 46-53 stay 0).
    for (int y = 0; y < height; ++y) {
        const uchar* in = bitmap.constScanLine(y);
        // Image row 0 goes to the last place in the file, as the positive height demands.
        char* out = h + PixelsAt + qsizetype(height - 1 - y) * row;
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            // The image holds red, green, blue; the file wants blue, green, red.
            out[0] = char(in[2]);
            out[1] = char(in[1]);
            out[2] = char(in[0]);
        }
    }
    return file;
}

QImage readBitmapFile(const QByteArray& file)
{
    if (file.size() < PixelsAt)
        return {};
    const char* h = file.constData();
    const qint32 width = get32(h + 18);
    const qint32 height = get32(h + 22);
    // The bounds on width and height are tested before the size is computed from them, and that
    // size test keeps the pixel loop inside the file. Bytes after the pixels are tolerated; a
    // negative height, meaning top row first, is refused.
    if (h[0] != 'B' || h[1] != 'M' || get32(h + 10) != PixelsAt || get32(h + 14) != InfoHeaderSize || width <= 0
        || height <= 0 || width > 4096 || height > 4096 || get16(h + 26) != 1 || get16(h + 28) != 24
        || get32(h + 30) != 0 || get32(h + 46) != 0 || get32(h + 50) != 0
        || file.size() < PixelsAt + rowBytes(width) * height)
        return {};
    const qint32 dotsX = get32(h + 38);
    const qint32 dotsY = get32(h + 42);
    // A file without a usable resolution is left to the caller's general reader.
    if (dotsX <= 0 || dotsY <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qsizetype row = rowBytes(width);
    for (int y = 0; y < height; ++y) {
        const uchar* in = reinterpret_cast<const uchar*>(h + PixelsAt + qsizetype(height - 1 - y) * row);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    image.setDotsPerMeterX(dotsX);
    image.setDotsPerMeterY(dotsY);
    return image;
}

} // namespace wlt
