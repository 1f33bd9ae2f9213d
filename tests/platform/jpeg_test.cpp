/*
 * Tests JPEG encoding and decoding on images drawn in code, so no sample pictures are needed. Flat
 * areas show whether colours survive, noise makes quality and damage matter, and patched bytes
 * stand for broken or oversized files. Pixels are compared within a tolerance because the
 * compression is lossy. Only the CMYK case bypasses the encoder under test and writes its input
 * with libjpeg directly.
 */
#include "jpeg.h"

#include "testdir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <jpeglib.h>

namespace {

// Four flat quarters, so that colours survive compression almost unchanged.
QImage quarters(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // The right and lower quarters take the odd column or row, so odd sizes are covered too.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

// Detail that compression has to spend bytes on.
QImage noisy(int w = 120, int h = 90)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run, so sizes and bytes can be compared
    // between calls.
    QRandomGenerator rng(7);
    // The mask wraps values over 255: at x = 119 red can reach 238 + 39 = 277, which becomes 21.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 2 + int(rng.bounded(40))) & 255, (y * 3) & 255, int(rng.bounded(256))));
    return image;
}

void expectNear(QRgb actual, QRgb expect, int tolerance, const char* where)
{
    EXPECT_NEAR(qRed(actual), qRed(expect), tolerance) << where;
    EXPECT_NEAR(qGreen(actual), qGreen(expect), tolerance) << where;
    EXPECT_NEAR(qBlue(actual), qBlue(expect), tolerance) << where;
}

TEST(Jpeg, RoundTripKeepsSizeAndColours)
{
    const QByteArray bytes = jpeg::encode(quarters(), 90);
    // FF D8 is the marker that opens a JPEG stream.
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
    const QImage back = jpeg::decode(bytes);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(64, 48));
    // The samples sit at the centres of the 32 by 24 quarters, away from edges where colours bleed
    // into each other.
    expectNear(back.pixel(16, 12), qRgb(255, 0, 0), 12, "red");
    expectNear(back.pixel(48, 12), qRgb(0, 255, 0), 12, "green");
    expectNear(back.pixel(16, 36), qRgb(0, 0, 255), 12, "blue");
    expectNear(back.pixel(48, 36), qRgb(255, 255, 255), 12, "white");

    QImage gray(10, 7, QImage::Format_Grayscale8);
    gray.fill(100);
    const QImage grayBack = jpeg::decode(jpeg::encode(gray));
    ASSERT_EQ(grayBack.size(), QSize(10, 7));
    expectNear(grayBack.pixel(5, 3), qRgb(100, 100, 100), 3, "gray");

    const testsupport::TempDir dir;
    const QString file = dir.write("photo.jpg", bytes);
    EXPECT_EQ(jpeg::decodeFile(file).size(), QSize(64, 48));
    EXPECT_TRUE(jpeg::decodeFile(dir.file("missing.jpg")).isNull());
}

TEST(Jpeg, QualityAndDefaults)
{
    const QImage image = noisy();
    const QByteArray low = jpeg::encode(image, 10);
    const QByteArray high = jpeg::encode(image, 95);
    ASSERT_FALSE(low.isEmpty());
    // Low quality has to take less than half the bytes of high quality.
    EXPECT_LT(low.size() * 2, high.size());
    // libjpeg's defaults are quality 75; out-of-range qualities are clamped.
    EXPECT_EQ(jpeg::encode(image), jpeg::encode(image, 75));
    EXPECT_EQ(jpeg::encode(image, 0), jpeg::encode(image, 1));
    EXPECT_EQ(jpeg::encode(image, 500), jpeg::encode(image, 100));
    EXPECT_TRUE(jpeg::encode(QImage()).isEmpty());
    EXPECT_TRUE(jpeg::encode(QImage(), 80).isEmpty());
}

TEST(Jpeg, DamagedInputGivesANullImageOrARecoveredOne)
{
    const QByteArray good = jpeg::encode(noisy(), 80);
    EXPECT_TRUE(jpeg::decode(QByteArray()).isNull());
    EXPECT_TRUE(jpeg::decode("not a jpeg image at all").isNull());
    EXPECT_TRUE(jpeg::decode(good.left(2)).isNull());
    EXPECT_TRUE(jpeg::decode(good.left(100)).isNull());
    // Only the first two bytes differ from a good file, so the missing start marker alone must
    // cause the refusal.
    QByteArray bmp("BM");
    bmp.append(good.mid(2));
    EXPECT_TRUE(jpeg::decode(bmp).isNull());

    // Cut inside the image data, libjpeg fills in the rest and keeps the top.
    const QImage cut = jpeg::decode(good.left(good.size() / 2));
    ASSERT_EQ(cut.size(), QSize(120, 90));
    expectNear(cut.pixel(60, 1), jpeg::decode(good).pixel(60, 1), 2, "top row");

    // Bytes overwritten inside the image data: libjpeg either gives up or
    // recovers an image of the size the header gives, and nothing reads or
    // writes out of bounds on the way.
    const qsizetype data = good.indexOf("\xFF\xDA") + 14;
    ASSERT_GT(data, 14);
    QRandomGenerator rng(11);
    for (int i = 0; i < 200; ++i) {
        QByteArray bad = good;
        // The upper bound is exclusive, so the index stays inside the array and the headers before
        // the data stay whole.
        for (int j = 0; j < 4; ++j)
            bad[qsizetype(rng.bounded(int(data), int(bad.size())))] = char(rng.bounded(256));
        const QImage image = jpeg::decode(bad);
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), QSize(120, 90));
        }
    }
}

TEST(Jpeg, RefusesImagesTooLargeToHold)
{
    QByteArray bytes = jpeg::encode(quarters(16, 16), 80);
    // FF C0 opens the baseline frame header: two marker bytes, two of length, one of precision,
    // then height and width at offsets 5 to 8.
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // Decoding first shows that the stream is valid, so the patched size is what makes it fail
    // later.
    const QImage before = jpeg::decode(bytes);
    EXPECT_EQ(before.size(), QSize(16, 16));
    // Height and width follow the length and the precision byte.
    for (qsizetype i = sof + 5; i < sof + 9; ++i)
        bytes[i] = char(0xEA);
    // Both sides now read 0xEAEA = 60138, about 3.6 billion pixels. That is still below libjpeg's
    // own limit of 65500 a side, so the header alone does not rule it out.
    EXPECT_TRUE(jpeg::decode(bytes).isNull());
}

// CMYK as Adobe writes it: inverted, 255 meaning no ink.
QByteArray cmykJpeg(const unsigned char pixel[4], int w, int h)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, which will do for input built
    // here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself. Pointer and size are final only after
    // jpeg_finish_compress, and the caller has to free the memory.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so it must be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves for the whole image, since every pixel is the same.
    std::vector<unsigned char> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x)
        std::copy(pixel, pixel + 4, row.begin() + x * 4);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

TEST(Jpeg, DecodesCmykToRgb)
{
    // Inverted, the 0 means full magenta ink and each 255 none, so green is lost while red and
    // blue stay full.
    const unsigned char magenta[4] = {255, 0, 255, 255};
    const QImage image = jpeg::decode(cmykJpeg(magenta, 16, 8));
    ASSERT_EQ(image.size(), QSize(16, 8));
    expectNear(image.pixel(8, 4), qRgb(255, 0, 255), 6, "magenta");
}

} // namespace
