#include "ocrtest.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace ocrtest {

void Page::fill(int x0, int y0, int x1, int y1, uint8_t v)
{
    for (int y = y0; y <= y1; ++y)
        std::memset(&at(x0, y), v, std::size_t(x1 - x0 + 1));
}

Page FlatPage(int w, int h, uint8_t v) { return Page{w, h, std::vector<uint8_t>(std::size_t(w) * h, v)}; }

void LoadPage(ocrelle::WorkImage& image, const Page& page)
{
    ocrelle::ResetWorkImage(image);
    image.GrayRows.allocate(page.height, ocrelle::Bitmap::strideFor(page.width, 8));
    image.ColourRows.allocate(page.height, ocrelle::Bitmap::strideFor(page.width, 24));
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t v = page.gray[std::size_t(y) * page.width + x];
            image.GrayRows.rows[std::size_t(y)][x] = v;
            std::memset(image.ColourRows.rows[std::size_t(y)] + 3 * x, v, 3);
        }
    image.Header.Width = page.width;
    image.Header.Height = page.height;
    image.Header.BitCount = 24;
    image.loaded = true;
}

ocrelle::Bitmap PageBitmap(const Page& page)
{
    ocrelle::Bitmap b;
    b.allocate(page.width, page.height, 24);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            std::memset(b.row(y) + 3 * x, page.gray[std::size_t(y) * page.width + x], 3);
    return b;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace ocrtest
