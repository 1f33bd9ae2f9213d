// Image files as the recognition library reads them: the first byte picks
// the reader (BMP from memory and from a file, JPEG, TIFF), the rest is the file.
#include "fuzzinput.h"
#include "imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const names[] = {"page.bmp", "page.bmp", "page.jpg", "page.tif"};
    const int kind = data[0] % 4;
    ocrelle::Bitmap image;
    bool ok = false;
    if (kind == 0) {
        ok = ocrelle::DecodeBmp(data + 1, size - 1, image);
    } else {
        const std::string path = fuzzinput::writeFile(names[kind], data + 1, size - 1);
        ok = ocrelle::ReadImageFile(path.c_str(), image);
    }
    if (!ok)
        return 0;
    if ((image.bitCount != 8 && image.bitCount != 24) || image.width <= 0 || image.height <= 0
        || image.stride < ocrelle::Bitmap::strideFor(image.width, image.bitCount)
        || image.pixels.size() < image.stride * std::size_t(image.height))
        __builtin_trap();
    // What was read is written and read again.
    const std::string back = fuzzinput::folder() + "/back.bmp";
    if (ocrelle::WriteImageFile(image, back.c_str())) {
        ocrelle::Bitmap again;
        if (!ocrelle::ReadImageFile(back.c_str(), again) || again.width != image.width || again.height != image.height)
            __builtin_trap();
    }
    return 0;
}
