#pragma once
// The bitmap a card photo decodes to: the photo decoder's file and the
// in-memory decoding of stored photos give the same picture.
#include <QByteArray>
#include <QImage>

namespace wlt {

// The JPEG of a photo block as the decoder's 102 x 126 24-bit bitmap; a null
// image when the bytes are not a JPEG image.
QImage photoBitmap(const QByteArray& jpeg);

} // namespace wlt
