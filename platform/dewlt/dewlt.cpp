#include "dewlt.h"

#include "device.h"
#include "photobitmap.h"
#include "scratchfile.h"
#include "wlt.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

int decode(const QString& path, const QString& bitmapPath)
{
    // The simulated reader can make the decoder fail, as a real one refuses
    // to decode without its device.
    if (const auto code = narvox::loadDevice(narvox::deviceFolder()).decoder)
        return *code;
    if (!path.endsWith(QStringLiteral(".wlt"), Qt::CaseInsensitive))
        return DEWLT_SUFFIX_ERROR;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DEWLT_OPEN_ERROR;
    const auto jpeg = wlt::unwrap(file.read(wlt::MaxBlockSize + 1));
    if (!jpeg)
        return DEWLT_FORMAT_ERROR;
    const QImage bitmap = wlt::photoBitmap(*jpeg);
    if (bitmap.isNull())
        return DEWLT_DECODE_ERROR;
    const QByteArray bmp = wlt::bitmapFile(bitmap);
    if (bmp.isEmpty())
        return DEWLT_WRITE_ERROR;
    // Read only by the program that asked for it, right after the decoding;
    // the next card writes over it.
    if (!systemlayer::overwriteScratchFile(bitmapPath, bmp))
        return DEWLT_WRITE_ERROR;
    return DEWLT_OK;
}

} // namespace

extern "C" int dewlt(const char* path)
{
    if (!path)
        return DEWLT_OPEN_ERROR;
    const QString wltPath = QFile::decodeName(path);
    const QString bitmapPath = QFileInfo(wltPath).absolutePath() + QStringLiteral("/photo.bmp");
    const int answer = decode(wltPath, bitmapPath);
    if (answer != DEWLT_OK)
        QFile::remove(bitmapPath);
    return answer;
}
