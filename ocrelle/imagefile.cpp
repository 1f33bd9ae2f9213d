/*
 * Loads and saves pictures through one in-memory form, the Bitmap, with the codec picked from the
 * path's extension. Each reader checks type and size from the header before it allocates, then
 * fills the rows, flipping or reordering whatever the file stores differently. A reader may stop
 * halfway with false, because ReadImageFile wipes the result after a failure. Writing goes the
 * other way: the old target is removed first, then the bitmap is encoded. Libjpeg errors come back
 * by longjmp, libtiff errors as return values.
 */
#include "imagefile.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <tiffio.h>

namespace ocrelle {

// Gives zeroed pixels with rows padded to 4 bytes: 5 pixels at 24 bits are 15 bytes of data in a
// stride of 16. The palette is left alone, so code that makes an 8-bit image sets it separately.
void Bitmap::allocate(int w, int h, int bits)
{
    width = w;
    height = h;
    bitCount = bits;
    stride = strideFor(w, bits);
    pixels.assign(stride * std::size_t(h), 0);
}

ImageFormat FormatOfPath(const char* path)
{
    if (!path)
        return ImageFormat::None;
    std::string_view p(path);
    const auto slash = p.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // The count includes the dot, so 5 just admits ".jpeg" and ".tiff". Searching only the last
    // component keeps a dot in a folder name from being taken for an extension.
    if (dot == std::string_view::npos || name.size() - dot > 5)
        return ImageFormat::None;
    std::string ext;
    for (char c : name.substr(dot + 1))
        ext.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (ext == "bmp")
        return ImageFormat::Bmp;
    if (ext == "jpg" || ext == "jpeg")
        return ImageFormat::Jpeg;
    if (ext == "tif" || ext == "tiff")
        return ImageFormat::Tiff;
    return ImageFormat::None;
}

namespace {

// Pages beyond these are refused from their header, before any pixel is
// read: the whole scanner area at 300 dpi is about 1230 x 2040 pixels
// (2.5 million), so 16 million is six times the largest scan (the same area
// at 600 dpi is 10 million), and a refused page never costs more than its
// header. The layouts' time grows faster than the page: a bound well above
// every scan keeps a blank page from holding the caller for minutes.
constexpr long MaxSide = 30000;
constexpr long long MaxPixels = 16'000'000;

// Both sides are bounded before they are multiplied, and the product is taken in 64 bits. A page
// of 4000 x 4000 is exactly at the limit and passes; 4001 x 4000 is refused.
bool sizeAcceptable(long w, long h)
{
    return w > 0 && h > 0 && w <= MaxSide && h <= MaxSide && (long long)w * h <= MaxPixels;
}

// Put together byte by byte, so neither the alignment of p nor the machine's byte order matters.
// Each byte is widened first, as shifting a promoted int by 24 could overflow.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// Lets writeTiff tell a plain gray image from one whose palette carries real colours.
bool isGrayRamp(const Bitmap& b)
{
    for (uint32_t i = 0; i < 256; ++i)
        if (b.palette[i] != (i << 16 | i << 8 | i))
            return false;
    return true;
}

// Makes index and gray level the same thing: entry 200 becomes 0xC8C8C8.
void setGrayRamp(Bitmap& b)
{
    for (uint32_t i = 0; i < 256; ++i)
        b.palette[i] = i << 16 | i << 8 | i;
}


// ---- JPEG ----

struct JpegError {
    // Must stay the first member: libjpeg only knows the address of mgr, and jpegFail casts that
    // address back to the whole JpegError to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Stands in for libjpeg's default error exit, which ends the process. It must not return, so it
// jumps to the setjmp of the running reader or writer, whose frame is still live.
void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

bool readJpeg(const char* path, Bitmap& out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Nothing with a destructor lives across the jump.
    Bitmap* target = &out;
    // Reached a second time, with a nonzero value, when any later libjpeg call fails. Because info
    // started zeroed, destroying it is fine even if the failure came while it was being created.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        target->pixels.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    bool ok = true;
    // The output colour space has to be chosen between reading the header and starting the
    // decompressor. Gray stays one component, YCbCr and RGB come out in the bitmap's
    // blue-green-red order, and others such as CMYK are refused.
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) {
        info.out_color_space = JCS_EXT_BGR;
    } else {
        ok = false;
    }
    if (ok && !sizeAcceptable(long(info.image_width), long(info.image_height)))
        ok = false;
    if (ok) {
        jpeg_start_decompress(&info);
        const int bits = info.output_components == 1 ? 8 : 24;
        target->allocate(int(info.output_width), int(info.output_height), bits);
        if (bits == 8)
            setGrayRamp(*target);
        // libjpeg writes straight into the bitmap's row and advances output_scanline itself, which
        // is what ends the loop. The padding bytes at the row's end keep their zeros.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = target->row(int(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return ok;
}

bool writeJpeg(const Bitmap& image, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    const char* target = path;
    // A libjpeg failure lands here; the half-written file is closed and then removed.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(f);
        std::remove(target);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    // An 8-bit image is written as gray levels, the index taken as the level.
    info.input_components = image.bitCount == 8 ? 1 : 3;
    info.in_color_space = image.bitCount == 8 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The cast is needed because libjpeg takes non-const rows even for compression, where it
        // only reads them.
        JSAMPROW row = const_cast<uint8_t*>(image.row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may reach the disk only at the close, so its result decides whether the write
    // succeeded.
    return std::fclose(f) == 0;
}

// ---- TIFF ----

void tiffQuiet(const char*, const char*, va_list) {}

// Closes the handle on every return path of readTiff and writeTiff; for the writer, closing is
// also what flushes the last strip and the directory.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

bool readTiff(const char* path, Bitmap& out)
{
    TIFFSetErrorHandler(tiffQuiet);
    TIFFSetWarningHandler(tiffQuiet);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path, "r"));
    if (!tif)
        return false;
    // The starting values make absent tags fail: a missing width or height stays 0 and
    // sizeAcceptable refuses it, and a missing sample depth defaults to 1 bit, not 8. The
    // photometric tag has no default and must be present.
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    if (bits != 8 || !sizeAcceptable(long(w), long(h)))
        return false;
    const tmsize_t line = TIFFScanlineSize(tif.get());
    std::vector<uint8_t> buf(std::size_t(line > 0 ? line : 0));
    if (samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE
                         || photometric == PHOTOMETRIC_PALETTE)) {
        // Guards the copy loop below, which reads w bytes from a buffer of only line bytes.
        if (std::size_t(line) < w)
            return false;
        out.allocate(int(w), int(h), 8);
        setGrayRamp(out);
        if (photometric == PHOTOMETRIC_PALETTE) {
            uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
            if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b))
                return false;
            // TIFF colour maps hold 16-bit levels; the high byte is kept, so 51400 (0xC8C8)
            // becomes 200. This undoes the widening in writeTiff exactly.
            for (int i = 0; i < 256; ++i)
                out.palette[i] = uint32_t(r[i] >> 8) << 16 | uint32_t(g[i] >> 8) << 8 | uint32_t(b[i] >> 8);
        }
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif.get(), buf.data(), y, 0) < 0)
                return false;
            uint8_t* dst = out.row(int(y));
            // In a min-is-white file 0 means white, so the level is inverted to keep index equal
            // to gray.
            for (uint32_t x = 0; x < w; ++x)
                dst[x] = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - buf[x]) : buf[x];
        }
        return true;
    }
    if (samples == 3 && photometric == PHOTOMETRIC_RGB) {
        out.allocate(int(w), int(h), 24);
        if (planar == PLANARCONFIG_CONTIG) {
            if (std::size_t(line) < 3 * std::size_t(w))
                return false;
            for (uint32_t y = 0; y < h; ++y) {
                if (TIFFReadScanline(tif.get(), buf.data(), y, 0) < 0)
                    return false;
                uint8_t* dst = out.row(int(y));
                for (uint32_t x = 0; x < w; ++x) {
                    // File order is red, green, blue; the bitmap wants blue first, so the outer
                    // two samples change places.
                    dst[3 * x] = buf[3 * x + 2];
                    dst[3 * x + 1] = buf[3 * x + 1];
                    dst[3 * x + 2] = buf[3 * x];
                }
            }
            return true;
        }
        if (planar == PLANARCONFIG_SEPARATE) {
            if (std::size_t(line) < w)
                return false;
            // With separate planes a scanline holds one colour only. Plane 0 is red and goes to
            // byte 2 of each pixel, plane 2 is blue and goes to byte 0. The plane loop is
            // outermost so that rows are read in order within a plane, as compressed strips
            // require.
            for (uint16_t s = 0; s < 3; ++s)
                for (uint32_t y = 0; y < h; ++y) {
                    if (TIFFReadScanline(tif.get(), buf.data(), y, s) < 0)
                        return false;
                    uint8_t* dst = out.row(int(y));
                    for (uint32_t x = 0; x < w; ++x)
                        dst[3 * x + (2 - s)] = buf[x];
                }
            return true;
        }
    }
    return false;
}

bool writeTiff(const Bitmap& image, const char* path)
{
    TIFFSetErrorHandler(tiffQuiet);
    TIFFSetWarningHandler(tiffQuiet);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path, "w"));
    if (!tif)
        return false;
    const bool gray = image.bitCount == 8;
    const bool ramp = gray && isGrayRamp(image);
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(gray ? 1 : 3));
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(64));
    // An 8-bit image whose palette is the plain ramp needs no colour map and is written as gray;
    // any other palette is kept by writing a palette image.
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC,
                 uint16_t(!gray ? PHOTOMETRIC_RGB : ramp ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE));
    std::vector<uint16_t> map;
    if (gray && !ramp) {
        map.resize(3 * 256);
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 257 repeats the byte in both halves of the 16-bit level, so 255
            // becomes 65535 and full white stays full. The map holds 256 reds, then the greens,
            // then the blues.
            map[i] = uint16_t(((image.palette[i] >> 16) & 0xFF) * 257);
            map[256 + i] = uint16_t(((image.palette[i] >> 8) & 0xFF) * 257);
            map[512 + i] = uint16_t((image.palette[i] & 0xFF) * 257);
        }
        TIFFSetField(tif.get(), TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    // One line without the bitmap's padding, as libtiff expects: 15 bytes for 5 colour pixels, not
    // the stride of 16.
    std::vector<uint8_t> buf(std::size_t(image.width) * (gray ? 1 : 3));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.row(y);
        if (gray) {
            std::memcpy(buf.data(), src, buf.size());
        } else {
            for (int x = 0; x < image.width; ++x) {
                buf[3 * x] = src[3 * x + 2];
                buf[3 * x + 1] = src[3 * x + 1];
                buf[3 * x + 2] = src[3 * x];
            }
        }
        if (TIFFWriteScanline(tif.get(), buf.data(), uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

bool writeBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace

// ---- BMP ----

namespace {

// What the headers of a BMP say, checked against the file's size before any
// pixel is touched.
struct BmpShape {
    int width = 0;
    // Positive once parsed; the sign of the file's field, which tells the row order, is kept in
    // topDown.
    long height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t pixelOffset = 0;
    std::size_t table = 0; // where the colour table starts
    uint32_t entries = 0;
    std::size_t stride = 0;
};

// The bytes a BMP's headers and colour table can take; real headers are at
// most 124 bytes.
constexpr std::size_t MaxBmpHeadBytes = 14 + 4096 + 4 * 256;

// head holds the first bytes of a file of fileSize bytes (all of them, or at
// least MaxBmpHeadBytes).
bool parseBmpShape(const uint8_t* head, std::size_t headSize, uint64_t fileSize, BmpShape& b)
{
    // Everything up to offset 54 can be read after this test, and it keeps the subtraction of 14
    // from headSize below from wrapping.
    if (headSize < 14 + 40 || head[0] != 'B' || head[1] != 'M')
        return false;
    b.pixelOffset = le32(head + 10);
    const uint32_t headerSize = le32(head + 14);
    if (headerSize < 40 || headerSize > 4096 || headerSize > headSize - 14)
        return false;
    const uint8_t* h = head + 14;
    const int32_t w = int32_t(le32(h + 4));
    const int32_t rawH = int32_t(le32(h + 8));
    const uint16_t bits = le16(h + 14);
    const uint32_t compression = le32(h + 16);
    const uint32_t clrUsed = le32(h + 32);
    if (rawH == INT32_MIN)
        return false;
    b.topDown = rawH < 0;
    b.height = b.topDown ? -long(rawH) : long(rawH);
    if ((bits != 8 && bits != 24) || compression != 0 || !sizeAcceptable(w, b.height))
        return false;
    b.width = w;
    b.bits = bits;
    b.stride = Bitmap::strideFor(w, bits);
    // Counts the whole rows that fit after pixelOffset by dividing, so no product can overflow;
    // stride is nonzero because the width was checked. At 5 x 3 and 24 bits the stride is 16: 47
    // bytes hold only 2 rows and are refused, 48 pass.
    if (b.pixelOffset > fileSize || (fileSize - b.pixelOffset) / b.stride < uint64_t(b.height))
        return false;
    b.table = 14 + std::size_t(headerSize);
    // A colour count of 0 means the full table by the format's convention; counts above 256 are
    // cut to 256.
    b.entries = bits != 8 ? 0 : clrUsed == 0 || clrUsed > 256 ? 256 : clrUsed;
    // The colour table must end before the pixels begin and lie within the bytes held in head,
    // since readPalette does no checks of its own.
    if (bits == 8 && (b.table + 4 * std::size_t(b.entries) > b.pixelOffset || b.table + 4 * b.entries > headSize))
        return false;
    return true;
}

void readPalette(const uint8_t* head, const BmpShape& b, Bitmap& out)
{
    // Entries are stored blue, green, red, reserved, so a little-endian read gives 0x00RRGGBB once
    // the reserved byte is masked off.
    for (uint32_t i = 0; i < b.entries; ++i)
        out.palette[i] = le32(head + b.table + 4 * i) & 0xFFFFFF;
}

// Reads the rows straight into the bitmap: the file is never held whole.
bool readBmpFile(const char* path, Bitmap& out)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), std::fclose);
    if (!f)
        return false;
    struct stat st{};
    // Only a regular file has a size that the header's claims can be checked against.
    if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::vector<uint8_t> head(std::min<uint64_t>(uint64_t(st.st_size), MaxBmpHeadBytes));
    BmpShape b;
    if (std::fread(head.data(), 1, head.size(), f.get()) != head.size()
        || !parseBmpShape(head.data(), head.size(), uint64_t(st.st_size), b))
        return false;
    out.allocate(b.width, int(b.height), b.bits);
    readPalette(head.data(), b, out);
    if (std::fseek(f.get(), long(b.pixelOffset), SEEK_SET) != 0)
        return false;
    for (long i = 0; i < b.height; ++i) {
        // Rows are read in file order and placed by y, which avoids seeking. In a bottom-up file
        // of height 3 the first stored row goes to y = 2. The bitmap's stride equals the file's,
        // so padding is read along with the row.
        const long y = b.topDown ? i : b.height - 1 - i;
        if (std::fread(out.row(int(y)), 1, b.stride, f.get()) != b.stride)
            return false;
    }
    return true;
}

} // namespace

bool DecodeBmp(const uint8_t* data, std::size_t size, Bitmap& out)
{
    BmpShape b;
    // The whole buffer serves as head and as file, so the checks made there also bound the row
    // copies below.
    if (!parseBmpShape(data, size, size, b))
        return false;
    out.allocate(b.width, int(b.height), b.bits);
    readPalette(data, b, out);
    for (long y = 0; y < b.height; ++y) {
        const long fileRow = b.topDown ? y : b.height - 1 - y;
        std::memcpy(out.row(int(y)), data + b.pixelOffset + std::size_t(fileRow) * b.stride, b.stride);
    }
    return true;
}

std::vector<uint8_t> EncodeBmp(const Bitmap& image)
{
    const uint32_t entries = image.bitCount == 8 ? 256 : 0;
    // Pixels start at 54 for 24 bits and at 1078 for 8 bits, where the full table of 256 entries
    // is always written. A 5 x 3 colour image takes 54 + 48 = 102 bytes.
    const uint32_t offset = 14 + 40 + 4 * entries;
    const uint32_t imageSize = uint32_t(image.stride * std::size_t(image.height));
    std::vector<uint8_t> v;
    v.reserve(offset + imageSize);
    v.push_back('B');
    v.push_back('M');
    put32(v, offset + imageSize);
    put32(v, 0);
    put32(v, offset);
    put32(v, 40);
    put32(v, uint32_t(image.width));
    put32(v, uint32_t(image.height));
    put16(v, 1);
    put16(v, uint16_t(image.bitCount));
    put32(v, 0);
    put32(v, imageSize);
    put32(v, 11811); // 300 dpi
    put32(v, 11811);
    put32(v, entries);
    put32(v, 0);
    for (uint32_t i = 0; i < entries; ++i)
        put32(v, image.palette[i]);
    // The positive height written above declares bottom-up rows, so the last row must go out
    // first.
    for (int y = image.height - 1; y >= 0; --y)
        v.insert(v.end(), image.row(y), image.row(y) + image.stride);
    return v;
}

bool ReadImageFile(const char* path, Bitmap& out)
{
    out = Bitmap{};
    bool ok = false;
    switch (FormatOfPath(path)) {
    case ImageFormat::Bmp: ok = readBmpFile(path, out); break;
    case ImageFormat::Jpeg: ok = readJpeg(path, out); break;
    case ImageFormat::Tiff: ok = readTiff(path, out); break;
    case ImageFormat::None: break;
    }
    if (!ok)
        out = Bitmap{};
    return ok;
}

bool WriteImageFile(const Bitmap& image, const char* path)
{
    // Tested before the unlink, so a request that cannot be written leaves an existing file in
    // place.
    if (!path || (image.bitCount != 8 && image.bitCount != 24) || image.width <= 0 || image.height <= 0)
        return false;
    // A target that does not exist yet is the normal case and no error.
    if (::unlink(path) != 0 && errno != ENOENT)
        throw FileError{path};
    switch (FormatOfPath(path)) {
    case ImageFormat::Tiff: return writeTiff(image, path);
    case ImageFormat::Bmp: return writeBytes(path, EncodeBmp(image));
    default: return writeJpeg(image, path);
    }
}

bool ConvertImageFile(const char* source, const char* target)
{
    Bitmap image;
    // The source is fully in memory and closed before the target is removed, so both paths may
    // name the same file. When reading fails the target is not touched.
    return ReadImageFile(source, image) && WriteImageFile(image, target);
}

} // namespace ocrelle
