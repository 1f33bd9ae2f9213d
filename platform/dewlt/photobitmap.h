#pragma once
// The bitmap a card photo decodes to: the photo decoder's file and the
// in-memory decoding of stored photos give the same picture.
#include <QByteArray>
#include <QImage>

namespace wlt {

// The JPEG of a photo block as the decoder's 102 x 126 24-bit bitmap; a null
// image when the bytes are not a JPEG image.
QImage photoBitmap(const QByteArray& jpeg);

// The 24-bit bitmap as the Windows bitmap file the decoder writes, byte for
// byte what QImage writes as "BMP"; empty for an image of another format.
QByteArray bitmapFile(const QImage& bitmap);
// A file in the form bitmapFile writes, read as QImage reads it (32-bit
// pixels, the file's resolution); a null image for any other file, which
// the caller then reads the general way. A photo is read on every card, and
// the general reader costs several times as much.
QImage readBitmapFile(const QByteArray& file);

} // namespace wlt
