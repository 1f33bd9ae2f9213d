/*
 * Builds gray test pages in memory and turns them into what the library takes: a work image for
 * readers called directly, or a 24-bit bitmap that tests can write to disk. The file helpers then
 * show what a driver left behind.
 */
#include "ocrtest.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace ocrtest {

// Both corners are included and nothing is clipped here, so the rectangle must lie on the page.
void Page::fill(int x0, int y0, int x1, int y1, uint8_t v)
{
    for (int y = y0; y <= y1; ++y)
        std::memset(&at(x0, y), v, std::size_t(x1 - x0 + 1));
}

Page FlatPage(int w, int h, uint8_t v) { return Page{w, h, std::vector<uint8_t>(std::size_t(w) * h, v)}; }

void LoadPage(ocrelle::WorkImage& image, const Page& page)
{
    // Gray levels as an 8-bit image: the index is the gray value.
    ocrelle::Bitmap b;
    b.allocate(page.width, page.height, 8);
    for (int y = 0; y < page.height; ++y)
        std::memcpy(b.row(y), &page.gray[std::size_t(y) * page.width], std::size_t(page.width));
    // A throwaway layout, so rectangles the caller has already placed survive the load.
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(image, layout, b);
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
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace ocrtest
