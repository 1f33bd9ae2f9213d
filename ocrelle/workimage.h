#pragma once
// The working image: one page (or, after a card crop, one card) as 24-bit
// colour rows and 8-bit gray rows, top row first. Loading applies the gray
// rule once; every later step reads the rows.
#include "imagefile.h"

#include <cstdint>
#include <vector>

namespace ocrelle {

// Rows of one image in one block; rows may be padded.
struct RowTable {
    std::vector<uint8_t> block;
    std::vector<uint8_t*> rows;
    std::size_t stride = 0;

    RowTable() = default;
    // A copy's rows are its own block's.
    RowTable(const RowTable& other);
    RowTable& operator=(const RowTable& other);
    RowTable(RowTable&&) noexcept = default;
    RowTable& operator=(RowTable&&) noexcept = default;

    void allocate(int height, std::size_t rowBytes);
    // Takes a block of height rows of rowBytes as the table's rows.
    void adopt(int height, std::size_t rowBytes, std::vector<uint8_t>&& rowsBlock);
    void clear();
    uint8_t* const* data() const { return rows.data(); }
};

struct WorkImage {
    BitmapHeader Header{};
    RowTable ColourRows; // blue, green, red
    RowTable GrayRows;   // 0 black .. 255 white
    bool loaded = false;

    int width() const { return Header.Width; }
    int height() const { return Header.Height; }
};

struct CardLayout;

// Forgets the image and sets the card size to 1 x 1.
void InitWorkImage(WorkImage& image, CardLayout& layout);
void ResetWorkImage(WorkImage& image);
// 1 when the file was read into the image (card size set), 0 otherwise
// (the image is then empty).
int LoadWorkImage(WorkImage& image, CardLayout& layout, const char* path);
// The same from an image already in memory (8 or 24 bit); a bitmap given
// to keep lends its 24-bit rows instead of being copied.
int LoadWorkImage(WorkImage& image, CardLayout& layout, const Bitmap& file);
int LoadWorkImage(WorkImage& image, CardLayout& layout, Bitmap&& file);

// Gray value of a colour pixel at (x, y) of a W x H page: strongly red
// pixels in the lower left third turn as light as their red channel.
uint8_t GrayOfPixel(int b, int g, int r, int x, int y, int width, int height);

} // namespace ocrelle
