#include "photobitmap.h"

#include "dewlt.h"
#include "jpeg.h"

namespace wlt {

QImage photoBitmap(const QByteArray& jpeg)
{
    const QImage photo = jpeg::decode(jpeg);
    if (photo.isNull())
        return {};
    return photo.scaled(DEWLT_PHOTO_WIDTH, DEWLT_PHOTO_HEIGHT, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

} // namespace wlt
