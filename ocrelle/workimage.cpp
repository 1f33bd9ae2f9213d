/*
 * Turns a decoded bitmap into matching colour and gray rows, reached through row pointers into one
 * block per table. The three loading calls meet in loadRows, which checks the format, sizes both
 * tables, fills them row by row and only then sets the header, the loaded flag and the card size.
 * Failure or lack of memory leaves the image reset and returns 0, while the layout keeps its
 * earlier card size.
 */
#include "workimage.h"

#include "layout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ocrelle {

void RowTable::allocate(int height, std::size_t rowBytes)
{
    // The block gets its final size before row addresses are taken, since a later reallocation
    // would leave them dangling.
    stride = rowBytes;
    block.assign(rowBytes * std::size_t(height), 0);
    rows.resize(std::size_t(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = block.data() + std::size_t(y) * rowBytes;
}

// The caller must pass at least height * rowBytes bytes; the size is not checked here.
void RowTable::adopt(int height, std::size_t rowBytes, std::vector<uint8_t>&& rowsBlock)
{
    stride = rowBytes;
    block = std::move(rowsBlock);
    rows.resize(std::size_t(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = block.data() + std::size_t(y) * rowBytes;
}

RowTable::RowTable(const RowTable& other) : block(other.block), rows(other.rows.size()), stride(other.stride)
{
    // Each row keeps its offset from the block's start, so the copy never points into the other
    // table's memory.
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = block.data() + (other.rows[y] - other.block.data());
}

RowTable& RowTable::operator=(const RowTable& other)
{
    // The copy is built in full before it is moved in, so a failed allocation leaves this table as
    // it was.
    if (this != &other)
        *this = RowTable(other);
    return *this;
}

void RowTable::clear()
{
    block = {};
    rows = {};
    stride = 0;
}

void InitWorkImage(WorkImage& image, CardLayout& layout)
{
    image.loaded = false;
    layout.CardWidth = 1;
    layout.CardHeight = 1;
}

void ResetWorkImage(WorkImage& image)
{
    image.ColourRows.clear();
    image.GrayRows.clear();
    image.Header = BitmapHeader{};
    image.loaded = false;
}

// The weights add up to 11/10, so neutral 100 becomes 110 and neutral 232 or more ends at 255. In
// the lower left, b 60, g 70, r 200 gives 200, where the weighted rule would give 48.
uint8_t GrayOfPixel(int b, int g, int r, int x, int y, int width, int height)
{
    int v;
    if (y > height / 2 && x < width / 3 && r - g > 20 && r - b > 20)
        v = r;
    else
        v = (3 * b + 10 * g - 2 * r) / 10;
    return uint8_t(std::clamp(v, 0, 255));
}

int LoadWorkImage(WorkImage& image, CardLayout& layout, const char* path)
{
    ResetWorkImage(image);
    try {
        Bitmap file;
        if (!ReadImageFile(path, file))
            return 0;
        // Moving selects the overload that can adopt the pixels.
        return LoadWorkImage(image, layout, std::move(file));
    } catch (const std::bad_alloc&) {
        ResetWorkImage(image);
        return 0;
    }
}

namespace {

// The file's rows become the colour rows in place when they already are
// 24-bit rows of the same stride, so a page is never held twice.
int loadRows(WorkImage& image, CardLayout& layout, const Bitmap& file, std::vector<uint8_t>* adoptable)
{
    ResetWorkImage(image);
    if ((file.bitCount != 8 && file.bitCount != 24) || file.width <= 0 || file.height <= 0)
        return 0;
    try {
        const int w = file.width, h = file.height;
        image.GrayRows.allocate(h, Bitmap::strideFor(w, 8));
        const bool adopt = adoptable && file.bitCount == 24 && file.stride == Bitmap::strideFor(w, 24);
        if (adopt)
            image.ColourRows.adopt(h, file.stride, std::move(*adoptable));
        else
            image.ColourRows.allocate(h, Bitmap::strideFor(w, 24));
        for (int y = 0; y < h; ++y) {
            uint8_t* gray = image.GrayRows.rows[std::size_t(y)];
            uint8_t* colour = image.ColourRows.rows[std::size_t(y)];
            // After adoption the file's pixel vector has been moved from, so the source must be
            // the colour row itself.
            const uint8_t* src = adopt ? colour : file.row(y);
            if (file.bitCount == 8) {
                // The index is taken as the gray level; the palette is not applied.
                std::memcpy(gray, src, std::size_t(w));
                for (int x = 0; x < w; ++x)
                    colour[3 * x] = colour[3 * x + 1] = colour[3 * x + 2] = src[x];
            } else {
                // Only the 3 * w pixel bytes are copied; any padding keeps the zeros from
                // allocate.
                if (!adopt)
                    std::memcpy(colour, src, 3 * std::size_t(w));
                for (int x = 0; x < w; ++x)
                    gray[x] = GrayOfPixel(src[3 * x], src[3 * x + 1], src[3 * x + 2], x, y, w, h);
            }
        }
        image.Header.Width = w;
        image.Header.Height = h;
        image.Header.BitCount = 24;
        image.Header.SizeImage = uint32_t(image.ColourRows.block.size());
        image.loaded = true;
        layout.CardWidth = w;
        layout.CardHeight = h;
        return 1;
    } catch (const std::bad_alloc&) {
        ResetWorkImage(image);
        return 0;
    }
}

} // namespace

int LoadWorkImage(WorkImage& image, CardLayout& layout, const Bitmap& file)
{
    return loadRows(image, layout, file, nullptr);
}

int LoadWorkImage(WorkImage& image, CardLayout& layout, Bitmap&& file)
{
    // Size and stride stay readable in the local bitmap after loadRows moves its pixels out.
    Bitmap taken = std::move(file);
    return loadRows(image, layout, taken, &taken.pixels);
}

} // namespace ocrelle
