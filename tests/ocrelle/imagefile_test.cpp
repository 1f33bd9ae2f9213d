// Image files into the working image: the three formats agree, the gray
// rule, what is refused, and conversions that report failure.
#include "ocrtest.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <tiffio.h>

using namespace ocrtest;
using ocrelle::Bitmap;

namespace {

// The three channels follow different ramps over x and y, so swapped channels, mirrored columns or
// flipped rows change the bytes and show up in a comparison. Blue wraps modulo 256: at x = 60, y =
// 0 it is 300 - 256 = 44. Red and green do not wrap at the sizes used here; at 103 x 61 red ends
// at 255 - 204 = 51 and green at 180.
Bitmap Colourful(int w, int h)
{
    Bitmap b;
    b.allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.row(y) + 3 * x;
            p[0] = uint8_t(x * 5 + y);     // blue
            p[1] = uint8_t(y * 3);         // green
            p[2] = uint8_t(255 - x * 2);   // red
        }
    return b;
}

// Result, pixels and layout of one load attempt, kept together so a test can check the return
// value and what was left in the image. The result starts at 0, the value the refusal tests
// expect.
struct Loaded {
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    int result = 0;
};

// Initialises the image and layout before loading into them, and hands the result back unchecked,
// since refusal tests need a 0 as much as others need a 1. The heap object lets a test hold
// several loads side by side without moving the work image itself.
std::unique_ptr<Loaded> Load(const std::string& path)
{
    auto l = std::make_unique<Loaded>();
    ocrelle::InitWorkImage(l->image, l->layout);
    l->result = ocrelle::LoadWorkImage(l->image, l->layout, path.c_str());
    return l;
}

// The size check comes first because the loop indexes b's rows by a's height and width. The
// comparison stops at 3 * width colour bytes and width gray bytes, so row padding cannot make
// equal pictures differ.
bool SameRows(const ocrelle::WorkImage& a, const ocrelle::WorkImage& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.ColourRows.rows[std::size_t(y)], b.ColourRows.rows[std::size_t(y)], 3 * std::size_t(a.width()))
            || std::memcmp(a.GrayRows.rows[std::size_t(y)], b.GrayRows.rows[std::size_t(y)], std::size_t(a.width())))
            return false;
    return true;
}

// Stores the picture as three separate colour planes instead of interleaved pixels, a layout the
// loader must reassemble. It returns void because the ASSERT macros need that.
void WritePlanarTiff(const Bitmap& b, const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(b.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(b.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    std::vector<uint8_t> line(std::size_t(b.width));
    for (uint16_t s = 0; s < 3; ++s)
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x)
                line[std::size_t(x)] = b.row(y)[3 * x + (2 - s)];
            TIFFWriteScanline(t, line.data(), uint32_t(y), s);
        }
    TIFFClose(t);
}

// A well-formed 8 x 2 gray picture whose unusual property is its 16-bit samples, so a refusal
// points to the depth and not to damage.
void WriteGray16Tiff(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(8));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(2));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    std::vector<uint16_t> line(8, 1000);
    for (uint32_t y = 0; y < 2; ++y)
        TIFFWriteScanline(t, line.data(), y, 0);
    TIFFClose(t);
}

// A complete 8 x 8 JPEG with four colour components, which the loader is expected to refuse
// although the file decodes as a JPEG.
void WriteCmykJpeg(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are derived from in_color_space, so this call must follow the lines that set
    // it.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // One row is 8 pixels of 4 bytes, 32 in all; the same row serves all 8 scanlines.
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    std::vector<uint8_t> line(32, 100);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = line.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing writes the last buffered data and the end marker through f, so the file may be
    // closed only afterwards.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

TEST(OcrelleImages, BmpAndTiffGiveIdenticalRowsJpegClose)
{
    testsupport::TempDir dir;
    // A row holds 309 bytes and a BMP stores it in 312, so a reader that ignores the padding
    // shifts later rows.
    const Bitmap b = Colourful(103, 61); // rows that need padding
    // The names also take an upper-case ending and the four-letter .tiff through the loader.
    const std::string bmp = dir.file("p.bmp").toStdString(), tif = dir.file("p.TIF").toStdString(),
                      planar = dir.file("planar.tiff").toStdString(), jpg = dir.file("p.jpg").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(b, bmp.c_str()));
    ASSERT_TRUE(ocrelle::WriteImageFile(b, tif.c_str()));
    ASSERT_TRUE(ocrelle::WriteImageFile(b, jpg.c_str()));
    WritePlanarTiff(b, planar);
    auto fromBmp = Load(bmp), fromTif = Load(tif), fromPlanar = Load(planar), fromJpg = Load(jpg);
    ASSERT_EQ(fromBmp->result, 1);
    ASSERT_EQ(fromTif->result, 1);
    ASSERT_EQ(fromPlanar->result, 1);
    ASSERT_EQ(fromJpg->result, 1);
    EXPECT_TRUE(SameRows(fromBmp->image, fromTif->image));
    EXPECT_TRUE(SameRows(fromBmp->image, fromPlanar->image));
    EXPECT_EQ(fromBmp->layout.CardWidth, 103);
    EXPECT_EQ(fromBmp->layout.CardHeight, 61);
    EXPECT_EQ(fromBmp->image.Header.BitCount, 24);
    // Agreement between formats would not reveal an error they share, so the rows are compared
    // with the source picture too.
    for (int y = 0; y < 61; ++y)
        ASSERT_EQ(std::memcmp(fromBmp->image.ColourRows.rows[std::size_t(y)], b.row(y), 3 * 103), 0);
    // JPEG at quality 90 on a smooth picture: close, not equal.
    double err = 0;
    // Sums the absolute difference over 61 * 309 = 18849 channel bytes; the limit is on the mean,
    // so single bytes may stray further than 4.
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 3 * 103; ++x)
            err += std::abs(int(fromJpg->image.ColourRows.rows[std::size_t(y)][x]) - int(b.row(y)[x]));
    EXPECT_LT(err / (61 * 3 * 103), 4.0);
}

TEST(OcrelleImages, TopDownBmpLoadsTheSameRows)
{
    testsupport::TempDir dir;
    const Bitmap b = Colourful(20, 9);
    std::vector<uint8_t> up = ocrelle::EncodeBmp(b);
    // The same picture stored top row first, with a negative height.
    std::vector<uint8_t> down(up.begin(), up.begin() + 54);
    const int32_t negative = -9;
    // Byte 22 is the height field: 14 bytes of file header, then 8 bytes into the info header. The
    // first 54 bytes are the whole header of a 24-bit file without a palette.
    std::memcpy(down.data() + 22, &negative, 4);
    for (int y = 0; y < 9; ++y)
        down.insert(down.end(), b.row(y), b.row(y) + b.stride);
    Bitmap a, c;
    ASSERT_TRUE(ocrelle::DecodeBmp(up.data(), up.size(), a));
    ASSERT_TRUE(ocrelle::DecodeBmp(down.data(), down.size(), c));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(c.pixels, b.pixels);
    // Cut short by one byte: refused.
    EXPECT_FALSE(ocrelle::DecodeBmp(down.data(), down.size() - 1, c));
}

// The palette disagrees with the indices on purpose. Pixel (5, 2) has index 37 and must give gray
// 37 and colour 37, 37, 37, while its palette entry is a red of 218.
TEST(OcrelleImages, EightBitTakesTheIndexAsGray)
{
    testsupport::TempDir dir;
    Bitmap b;
    b.allocate(16, 4, 8);
    for (int i = 0; i < 256; ++i)
        b.palette[std::size_t(i)] = uint32_t(255 - i) << 16; // a red ramp, not gray
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            b.row(y)[x] = uint8_t(16 * y + x);
    for (const char* name : {"p8.bmp", "p8.tif"}) {
        const std::string path = dir.file(name).toStdString();
        ASSERT_TRUE(ocrelle::WriteImageFile(b, path.c_str()));
        auto l = Load(path);
        ASSERT_EQ(l->result, 1) << name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t v = uint8_t(16 * y + x);
                EXPECT_EQ(l->image.GrayRows.rows[std::size_t(y)][x], v);
                const uint8_t* c = l->image.ColourRows.rows[std::size_t(y)] + 3 * x;
                EXPECT_TRUE(c[0] == v && c[1] == v && c[2] == v);
            }
    }
}

TEST(OcrelleImages, GrayRuleWithTheRedCorner)
{
    // Channels stand in the bitmap's order, blue first, then the position. No two cases share a
    // position, so all of them fit on one page.
    struct Case {
        int b, g, r, x, y;
        int gray;
    };
    // A 90 x 60 page: the red rule holds below row 30 and left of column 30.
    const Case cases[] = {
        {255, 255, 255, 5, 5, 255},   // 280 clamped
        {128, 128, 128, 6, 5, 140},
        {0, 0, 255, 10, 50, 255},     // red, lower left: its red channel
        {0, 0, 255, 10, 10, 0},       // red, upper half: -51 clamped
        {0, 0, 255, 40, 50, 0},       // red, lower right
        {0, 0, 200, 10, 30, 0},       // row 30 is not below the middle
        {0, 0, 200, 29, 31, 200},
        {180, 170, 200, 11, 50, 184}, // red by only 20 over blue: the formula
    };
    testsupport::TempDir dir;
    Bitmap page;
    page.allocate(90, 60, 24);
    for (const Case& c : cases) {
        // The page size is passed along because the corner is relative to it: half of 60 rows and
        // a third of 90 columns. The rule is checked here directly and again below through a
        // written and loaded file, which ties the loader to the same rule and coordinates.
        EXPECT_EQ(ocrelle::GrayOfPixel(c.b, c.g, c.r, c.x, c.y, 90, 60), c.gray) << c.x << "," << c.y;
        uint8_t* p = page.row(c.y) + 3 * c.x;
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
    }
    const std::string path = dir.file("red.bmp").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(page, path.c_str()));
    auto l = Load(path);
    ASSERT_EQ(l->result, 1);
    for (const Case& c : cases)
        EXPECT_EQ(l->image.GrayRows.rows[std::size_t(c.y)][c.x], c.gray) << c.x << "," << c.y;
}

TEST(OcrelleImages, RefusedFilesLeaveTheImageEmpty)
{
    testsupport::TempDir dir;
    const Bitmap b = Colourful(8, 4);
    std::vector<uint8_t> bmp = ocrelle::EncodeBmp(b);
    for (const uint16_t bits : {1, 4, 16, 32}) {
        std::vector<uint8_t> v = bmp;
        // Byte 28 of the header is the bit count; the rest stays a valid 24-bit file. Depth 8 is
        // missing from the list because it is accepted.
        std::memcpy(v.data() + 28, &bits, 2);
        const std::string path = dir.write(QStringLiteral("b%1.bmp").arg(bits), QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()))).toStdString();
        EXPECT_EQ(Load(path)->result, 0) << bits;
    }
    WriteGray16Tiff(dir.file("g16.tif").toStdString());
    WriteCmykJpeg(dir.file("cmyk.jpg").toStdString());
    dir.write(QStringLiteral("junk.jpg"), "not a picture");
    dir.write(QStringLiteral("junk.tif"), "not a picture");
    ASSERT_TRUE(ocrelle::WriteImageFile(b, dir.file("good.bmp").toStdString().c_str()));
    // Good BMP bytes under a .png name show that the ending decides, not the content.
    std::filesystem::copy_file(dir.file("good.bmp").toStdString(), dir.file("good.png").toStdString());
    std::filesystem::create_directory(dir.file("folder.bmp").toStdString());
    // The path contains .bmp but the file itself has no ending, so a search anywhere in the path
    // would wrongly accept it.
    std::filesystem::copy_file(dir.file("good.bmp").toStdString(), dir.file("folder.bmp/inside").toStdString());
    for (const char* name : {"g16.tif", "cmyk.jpg", "junk.jpg", "junk.tif", "good.png", "folder.bmp/inside",
                             "missing.bmp", "folder.bmp"}) {
        auto l = Load(dir.file(name).toStdString());
        EXPECT_EQ(l->result, 0) << name;
        EXPECT_FALSE(l->image.loaded);
        EXPECT_TRUE(l->image.GrayRows.rows.empty());
    }
    // These are names shorter than an ending, or with .bmp somewhere other than at the very end.
    for (const char* path : {"", "a", "bm", "mp", ".bmp.x", "x.bmpx"})
        EXPECT_EQ(ocrelle::FormatOfPath(path), ocrelle::ImageFormat::None) << path;
    EXPECT_EQ(ocrelle::FormatOfPath(nullptr), ocrelle::ImageFormat::None);
    EXPECT_EQ(ocrelle::FormatOfPath(".bmp"), ocrelle::ImageFormat::Bmp);
    EXPECT_EQ(ocrelle::FormatOfPath("a.JPEG"), ocrelle::ImageFormat::Jpeg);
    EXPECT_EQ(Load("")->result, 0);
}

// Pages far beyond any scan are refused from their header, before a pixel
// is read or decoded: a sparse BMP of 18000 x 19000, and JPEG and TIFF
// headers that name 6500 x 6200 over a few bytes of data. A page of 4000 x
// 4000 is still read.
TEST(OcrelleImages, PagesBeyondTheBoundAreRefusedFromTheirHeader)
{
    testsupport::TempDir dir;
    std::vector<uint8_t> bmp = ocrelle::EncodeBmp(Colourful(4, 4));
    const int32_t w = 18000, h = 19000;
    // Width and height sit at bytes 18 and 22. The claimed pixels need 54000 * 19000 bytes, a
    // little over a gigabyte.
    std::memcpy(bmp.data() + 18, &w, 4);
    std::memcpy(bmp.data() + 22, &h, 4);
    const std::string big = dir.file("big.bmp").toStdString();
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bmp.data(), 1, 54, f);
        std::fclose(f);
        // The file is stretched to exactly the length its header promises, so it cannot be refused
        // for being too short. It must be closed first, or the header might still be in the
        // stream's buffer.
        std::filesystem::resize_file(big, 54 + Bitmap::strideFor(w, 24) * std::size_t(h));
    }
    // A file of a gigabyte of zeros has no header to read past.
    const std::string zeros = dir.file("zeros.bmp").toStdString();
    std::fclose(std::fopen(zeros.c_str(), "wb"));
    std::filesystem::resize_file(zeros, std::size_t(1) << 30);

    const std::string jpeg = dir.file("big.jpg").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(Colourful(8, 8), jpeg.c_str()));
    {
        QByteArray bytes = dir.read(QStringLiteral("big.jpg"));
        // FF C0 marks the baseline frame header. Two length bytes and one precision byte follow,
        // so the height starts at offset 5, then the width, both high byte first: 6200 is 24, 56
        // and 6500 is 25, 100.
        const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        ASSERT_GT(sof, 0);
        const char dims[4] = {char(6200 >> 8), char(6200 & 0xFF), char(6500 >> 8), char(6500 & 0xFF)};
        bytes.replace(sof + 5, 4, QByteArray(dims, 4));
        dir.write(QStringLiteral("big.jpg"), bytes);
    }
    const std::string tiff = dir.file("big.tif").toStdString();
    {
        TIFF* t = TIFFOpen(tiff.c_str(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(6500));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(6200));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_DEFLATE));
        // All 6200 rows are declared as one strip, yet a single row is written, which keeps the
        // file tiny.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(6200));
        std::vector<uint8_t> line(6500, 0);
        TIFFWriteScanline(t, line.data(), 0, 0);
        TIFFClose(t);
    }
    // The counterpart that must pass: 16 million pixels, against about 40 million in the JPEG and
    // TIFF above. It catches a bound set too tight.
    Bitmap largest;
    largest.allocate(4000, 4000, 8);
    const std::string fits = dir.file("fits.tif").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(largest, fits.c_str()));
    EXPECT_EQ(Load(fits)->result, 1);
    for (const std::string& path : {big, zeros, jpeg, tiff}) {
        Bitmap out;
        EXPECT_FALSE(ocrelle::ReadImageFile(path.c_str(), out)) << path;
        EXPECT_TRUE(out.pixels.empty()) << path;
        EXPECT_EQ(Load(path)->result, 0) << path;
    }
}

TEST(OcrelleImages, ConversionReportsWhatItDid)
{
    testsupport::TempDir dir;
    const Bitmap b = Colourful(30, 20);
    const std::string bmp = dir.file("a.bmp").toStdString(), tif = dir.file("a.tif").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(b, bmp.c_str()));
    EXPECT_TRUE(ocrelle::ConvertImageFile(bmp.c_str(), tif.c_str()));
    // Both temporaries live until the end of the full expression, so the references passed to
    // SameRows stay valid.
    EXPECT_TRUE(SameRows(Load(bmp)->image, Load(tif)->image));
    EXPECT_TRUE(ocrelle::ConvertImageFile(tif.c_str(), dir.file("b.jpg").toStdString().c_str()));
    EXPECT_EQ(Load(dir.file("b.jpg").toStdString())->result, 1);
    // A missing source must fail without harming the target, which still exists from the
    // conversion above.
    EXPECT_FALSE(ocrelle::ConvertImageFile(dir.file("none.bmp").toStdString().c_str(), tif.c_str()));
    EXPECT_TRUE(Exists(tif));
    EXPECT_FALSE(ocrelle::ConvertImageFile(bmp.c_str(), dir.file("no/such/folder.tif").toStdString().c_str()));
    // A target that cannot be removed is a file error, not a quiet failure.
    std::filesystem::create_directory(dir.file("busy.bmp").toStdString());
    // The file inside matters: an empty directory could simply be removed, a filled one cannot.
    // The expected outcome is an exception, unlike the plain false for the missing folder above.
    std::filesystem::copy_file(bmp, dir.file("busy.bmp/x").toStdString());
    EXPECT_THROW(ocrelle::WriteImageFile(b, dir.file("busy.bmp").toStdString().c_str()), ocrelle::FileError);
}

} // namespace
