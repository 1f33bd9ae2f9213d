#include "jpeg.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>

namespace jpeg {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the call that started the work. The functions
// that set the jump point keep their results in the caller's objects, so
// nothing local is left half-changed behind a jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings about damaged data are libjpeg's to recover from, not ours to print.
void outputMessage(j_common_ptr) {}

void installErrors(ErrorManager& errors, jpeg_common_struct& cinfo)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.output_message = outputMessage;
}

// Larger images than Qt's own image readers accept are refused, so that a
// damaged header cannot ask for gigabytes.
constexpr unsigned long long MaxDecodedBytes = 256ull * 1024 * 1024;

struct Encoded {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// image is RGB888 or Grayscale8; quality < 0 keeps libjpeg's defaults.
bool compress(const QImage& image, int quality, Encoded& out)
{
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    installErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&cinfo));
    jpeg_create_compress(&cinfo);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_mem_dest(&cinfo, &out.buffer, &out.size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    const bool gray = image.format() == QImage::Format_Grayscale8;
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (quality >= 0)
        jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

QByteArray encodeImage(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    const QImage input = image.format() == QImage::Format_Grayscale8
        ? image
        : image.convertToFormat(QImage::Format_RGB888);
    if (input.isNull())
        return {};
    Encoded out;
    const bool ok = compress(input, quality, out);
    QByteArray bytes;
    if (ok && out.buffer)
        bytes = QByteArray(reinterpret_cast<const char*>(out.buffer), qsizetype(out.size));
    std::free(out.buffer);
    return bytes;
}

// Adobe's CMYK files hold the inks inverted: 255 is no ink.
QImage cmykToRgb(const QImage& cmyk)
{
    QImage rgb(cmyk.width(), cmyk.height(), QImage::Format_RGB888);
    if (rgb.isNull())
        return rgb;
    for (int y = 0; y < cmyk.height(); ++y) {
        const uchar* in = cmyk.constScanLine(y);
        uchar* out = rgb.scanLine(y);
        for (int x = 0; x < cmyk.width(); ++x, in += 4, out += 3) {
            const int k = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = uchar(in[c] * k / 255);
        }
    }
    return rgb;
}

// CMYK rows land four bytes a pixel in an RGB32 image, for cmykToRgb.
bool decompress(const QByteArray& bytes, QImage& out, bool& cmyk)
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    installErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&cinfo));
    jpeg_create_decompress(&cinfo);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    const unsigned long long need = 4ull * cinfo.output_width * cinfo.output_height;
    if (need == 0 || need > MaxDecodedBytes || cinfo.output_width > 65535 || cinfo.output_height > 65535) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out = QImage(int(cinfo.output_width), int(cinfo.output_height), cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (out.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.scanLine(int(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

QByteArray encode(const QImage& image, int quality) { return encodeImage(image, std::clamp(quality, 1, 100)); }

QByteArray encode(const QImage& image) { return encodeImage(image, -1); }

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image;
    bool cmyk = false;
    if (!decompress(bytes, image, cmyk))
        return {};
    return cmyk ? cmykToRgb(image) : image;
}

QImage decodeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return decode(f.readAll());
}

} // namespace jpeg
