#pragma once
// Image files: BMP by our own codec, JPEG through libjpeg, TIFF through
// libtiff. Every reader gives 8-bit (palette kept, index = gray) or 24-bit
// blue-green-red rows, top row first; everything else is refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ocrelle {

// The 40-byte device-independent bitmap header (Windows layout).
struct BitmapHeader {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
};
static_assert(sizeof(BitmapHeader) == 40);

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitCount = 0;                 // 8 or 24
    std::array<uint32_t, 256> palette{}; // 0x00RRGGBB, for 8 bit
    std::vector<uint8_t> pixels;      // rows top first, each of stride bytes
    std::size_t stride = 0;           // padded to 4 bytes

    static std::size_t strideFor(int width, int bitCount) { return ((std::size_t(bitCount) * width + 31) / 32) * 4; }
    void allocate(int w, int h, int bits);
    uint8_t* row(int y) { return pixels.data() + std::size_t(y) * stride; }
    const uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * stride; }
};

enum class ImageFormat { None, Bmp, Jpeg, Tiff };

// The format named by the extension of the path's last component (any case):
// .bmp, .jpg/.jpeg, .tif/.tiff.
ImageFormat FormatOfPath(const char* path);

// Reads an 8-bit or 24-bit image; false for a missing, unreadable or
// unsupported file or an unknown extension.
bool ReadImageFile(const char* path, Bitmap& out);

// Thrown when an existing target file cannot be removed.
struct FileError {
    std::string path;
};

// Writes an 8-bit or 24-bit image: .tif as TIFF, .bmp as BMP, every other
// ending as JPEG (quality 90). An existing file is deleted first (FileError
// when it cannot be). False when nothing was written.
bool WriteImageFile(const Bitmap& image, const char* path);

// Converts an image file into another format, each chosen by its extension.
bool ConvertImageFile(const char* source, const char* target);

// The BMP codec on its own, for files and memory.
bool DecodeBmp(const uint8_t* data, std::size_t size, Bitmap& out);
std::vector<uint8_t> EncodeBmp(const Bitmap& image);

} // namespace ocrelle
