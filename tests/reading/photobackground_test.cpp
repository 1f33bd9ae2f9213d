#include "reading/Photobackground.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb Corner = 0xff'30'40'50; // red 0x30, green 0x40, blue 0x50

// The colour whose value (red low, green next, blue third) lies the given
// amount above the corner's.
QRgb above(int amount)
{
    const int value = qRed(Corner) | (qGreen(Corner) << 8) | (qBlue(Corner) << 16);
    const int v = value + amount;
    return qRgb(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

TEST(FlattenPhotoBackground, OnlyCloseColoursInsideTheAreaTakeTheCornerColour)
{
    struct Case {
        int x, y;
        QRgb colour;
        bool flattened;
    };
    const Case cases[] = {
        {10, 2, above(1), true},
        {79, 79, above(1499999), true},
        {40, 40, above(-1499999), true},
        {41, 40, above(1500000), false},   // exactly the limit
        {42, 40, above(-1500000), false},
        {43, 40, qRgb(0x30, 0x40, 0x50 + 23), false}, // blue weighs 65536
        {44, 40, qRgb(0x30, 0x40, 0x50 + 22), true},
        {45, 40, qRgb(0xff, 0x40, 0x50), true},       // red weighs 1
        {9, 40, above(1), false},   // left of the area
        {80, 40, above(1), false},  // right of it
        {40, 1, above(1), false},   // above it
        {40, 80, above(1), false},  // below it
    };
    QImage photo(102, 126, QImage::Format_RGB32);
    photo.fill(qRgb(200, 10, 10));
    photo.setPixel(0, 0, Corner);
    for (const auto& c : cases)
        photo.setPixel(c.x, c.y, c.colour);
    FlattenPhotoBackground(photo);
    for (const auto& c : cases)
        EXPECT_EQ(photo.pixel(c.x, c.y), c.flattened ? Corner : c.colour) << c.x << "," << c.y;
    EXPECT_EQ(photo.pixel(50, 50), qRgb(200, 10, 10)); // far from the corner colour
}

TEST(FlattenPhotoBackground, SmallAndEmptyBitmaps)
{
    QImage empty;
    FlattenPhotoBackground(empty);
    EXPECT_TRUE(empty.isNull());

    // Narrower and lower than the area: only the pixels that exist change.
    QImage small(12, 3, QImage::Format_RGB32);
    small.fill(above(1));
    small.setPixel(0, 0, Corner);
    FlattenPhotoBackground(small);
    EXPECT_EQ(small.pixel(10, 2), Corner);
    EXPECT_EQ(small.pixel(11, 2), Corner);
    EXPECT_EQ(small.pixel(11, 1), above(1));
    EXPECT_EQ(small.pixel(9, 2), above(1));

    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Corner);
    FlattenPhotoBackground(tiny);
    EXPECT_EQ(tiny.pixel(0, 0), Corner);
}

TEST(FlattenPhotoBackground, OtherPixelFormatsAreConverted)
{
    QImage photo(102, 126, QImage::Format_RGB888);
    photo.fill(above(5));
    photo.setPixel(0, 0, Corner);
    FlattenPhotoBackground(photo);
    EXPECT_EQ(photo.pixel(20, 20), Corner);
    EXPECT_EQ(photo.pixel(5, 20), above(5));
}

TEST(TransparentBackground, CornerColourBecomesTransparent)
{
    QImage photo(20, 20, QImage::Format_RGB32);
    photo.fill(Corner);
    photo.setPixel(5, 5, qRgb(1, 2, 3));
    const QImage shown = WithTransparentBackground(photo);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(19, 19)), 0);
    EXPECT_EQ(shown.pixel(5, 5), qRgb(1, 2, 3));
    EXPECT_TRUE(WithTransparentBackground(QImage()).isNull());
}

} // namespace
