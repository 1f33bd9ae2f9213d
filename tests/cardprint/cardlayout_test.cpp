// The card face and back laid out at a scale, the card page's place on a
// sheet, and the frame blanked round a card bitmap.
#include "listing/Cardbackform.h"
#include "listing/Cardfont.h"
#include "listing/Cardpage.h"
#include "listing/Codeform.h"
#include "listing/Iddetaildlg.h"
#include "reading/Carddisplay.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

struct Expect { const char* name; int x, y, pixelSize; };

// Finds a widget by its object name at any depth below the form; null when no widget has that
// name.
QWidget* child(QWidget& form, const char* name)
{
    return form.findChild<QWidget*>(QString::fromLatin1(name));
}

TEST(CardLayout, FaceAndBackAtTheCappedScaleGiveTheWorkedValues)
{
    // The figures below hold for 0.7 only, so another scale ends the test here instead of failing
    // every row.
    const double s = CardFormScale(1280);
    ASSERT_EQ(s, 0.7);
    TCardForm face;
    face.LayoutCard(s);
    EXPECT_EQ(face.FormWidth, 719);
    EXPECT_EQ(face.FormHeight, 474);
    // Each row gives left, top and font pixel size. Labels on one line share a top, such as 130
    // for Label2 to Lnationality; Laddress is the exception, two pixels above Label5.
    const Expect cases[] = {
        {"Label1", 54, 74, 23},       {"Lname", 135, 74, 26},       {"Label2", 54, 130, 23},
        {"Lsex", 135, 130, 26},       {"Label3", 205, 130, 23},     {"Lnationality", 281, 130, 26},
        {"Label4", 54, 186, 23},      {"Lbirthyear", 135, 186, 26}, {"Label7", 207, 186, 23},
        {"Lbirthmonth", 240, 186, 26}, {"Label8", 281, 186, 26},    {"Lbirthday", 324, 186, 26},
        {"Label9", 367, 186, 23},     {"Label5", 54, 249, 23},      {"Laddress", 135, 247, 26},
        {"Label6", 60, 374, 26},      {"Label10", 60, 343, 26},     {"Label11", 251, 343, 26},
        {"Lidcode", 251, 368, 30},
    };
    for (const Expect& e : cases) {
        // Must stop the test on null, as the next checks dereference w.
        QWidget* w = child(face, e.name);
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(w->pos(), QPoint(e.x, e.y)) << e.name;
        EXPECT_EQ(w->font().pixelSize(), e.pixelSize) << e.name;
        EXPECT_FALSE(w->font().bold()) << e.name;
    }
    EXPECT_EQ(face.Lidcode->font().family(), CardNumberFace);
    EXPECT_EQ(face.Lname->font().family(), CardFace);
    EXPECT_EQ(face.Image2->geometry(), QRect(489, 74, 230, 256));
    // The address runs from 135 to 135 + 324 = 459, which leaves 30 pixels before the photo at
    // 489.
    EXPECT_EQ(face.Laddress->width(), 324);
    // The panel's own font is a cell height of 23.
    const QFontMetricsF panel(face.Panel1->font());
    // One pixel of tolerance, because the font's ascent and descent need not add up to the exact
    // cell height.
    EXPECT_NEAR(panel.ascent() + panel.descent(), 23, 1);
    // The panel is the client area inside the caption and the frame.
    EXPECT_EQ(face.Panel1->size(), QSize(719 - 2 * CardFrameWidth, 474 - CardCaptionHeight - 2 * CardFrameWidth));

    TCardBackForm back;
    back.LayoutCard(s);
    // Face and back must be equal in size: the card bitmap is 2.1 panel heights, one for the face,
    // 0.1 between them and one for the back.
    EXPECT_EQ(back.Panel1->size(), face.Panel1->size());
    // Tops of a fresh layout. After printing, the card print tests expect 320 and 377 at the same
    // form width.
    EXPECT_EQ(back.Lagency->pos(), QPoint(269, 314));
    EXPECT_EQ(back.Lexpire->pos(), QPoint(269, 369));
    EXPECT_EQ(back.Lagency->font().pixelSize(), 27);
    EXPECT_EQ(back.Lexpire->font().pixelSize(), 27);
}

TEST(CardLayout, SmallScreenScaleAndTheWrappedAddress)
{
    const double s = CardFormScale(640);
    EXPECT_EQ(s, 0.625);
    TCardForm face;
    face.LayoutCard(s);
    EXPECT_EQ(face.Label1->pos(), QPoint(48, 66));
    EXPECT_EQ(face.Label1->font().pixelSize(), 21);

    // A second layout on the same form has to replace the first, not scale it again: the width
    // below is the same 324 as on a fresh form.
    face.LayoutCard(0.7);
    // 35 characters of about 26 pixels: 12 fit in 324 pixels, so the text needs three lines.
    face.Laddress->setText(QStringLiteral("北京市东城区东华门街道南池子大街一百二十三号院四号楼五单元六百七十八室"));
    face.FitLabels();
    EXPECT_EQ(face.Laddress->width(), 324);
    // Three lines or more of 26-pixel characters in 324 pixels.
    EXPECT_GT(face.Laddress->height(), 2 * 26);
    // A short text keeps one line's height.
    face.Laddress->setText(QStringLiteral("北京市"));
    // Setting the text is not enough; FitLabels has to run again, and it must shrink the label as
    // well as let it grow.
    face.FitLabels();
    EXPECT_LT(face.Laddress->height(), 2 * 26);
}

TEST(CardLayout, CardFontHeights)
{
    // Negative: the character height; positive: the cell height.
    EXPECT_EQ(CardFont(CardFace, -38).pixelSize(), 38);
    const QFontMetricsF cell(CardFont(ReadTimeFace, 24));
    EXPECT_NEAR(cell.ascent() + cell.descent(), 24, 1);
    EXPECT_EQ(CardFont(CardFace, -38).weight(), QFont::Normal);
}

TEST(CardPage, PlaceOnTheSheet)
{
    struct Case { int dpiX, dpiY, paper; CardPageGeometry g; };
    const Case cases[] = {
        {600, 600, 4960, {2031, 1275, 1464, 120, 2677}},
        {300, 300, 2480, {1015, 637, 732, 60, 1337}},
        {203, 203, 1726, {687, 431, 519, 40, 905}},
        // The top follows the horizontal resolution.
        {600, 300, 4960, {2031, 637, 1464, 120, 1337}},
        // A sheet narrower than the card: the card starts at the printable edge.
        {300, 300, 800, {1015, 637, 0, 60, 1337}},
    };
    for (const Case& c : cases) {
        const CardPageGeometry g = CardPageRect(c.dpiX, c.dpiY, c.paper);
        EXPECT_EQ(g.cardWidth, c.g.cardWidth) << c.dpiX << " " << c.paper;
        EXPECT_EQ(g.cardHeight, c.g.cardHeight) << c.dpiX << " " << c.paper;
        EXPECT_EQ(g.left, c.g.left) << c.dpiX << " " << c.paper;
        EXPECT_EQ(g.top, c.g.top) << c.dpiX << " " << c.paper;
        EXPECT_EQ(g.imageHeight, c.g.imageHeight) << c.dpiX << " " << c.paper;
    }
}

TEST(CardBitmap, FrameAndMiddleBandTakeTheCornerColour)
{
    const QRgb corner = qRgb(10, 20, 30);
    const QRgb inside = qRgb(200, 100, 50);
    // The two widths lie on either side of the step from a frame of one pixel to a frame of two.
    for (const int width : {599, 600}) {
        const int height = 220; // the middle is at 104.76
        QImage bitmap(width, height, QImage::Format_RGB32);
        bitmap.fill(inside);
        // Only this pixel has the corner colour beforehand, so finding it anywhere else shows that
        // ClearCardFrame painted there.
        bitmap.setPixel(0, 0, corner);
        TIDDetailDlg::ClearCardFrame(bitmap);
        const int b = width < 600 ? 1 : 2;
        SCOPED_TRACE(width);
        // The frame is b pixels on every side.
        EXPECT_EQ(bitmap.pixel(b - 1, 50), corner);
        // The checks come in pairs, the last pixel of the frame and the first one inside it, so a
        // frame too thin or too thick by one pixel fails on that side.
        EXPECT_EQ(bitmap.pixel(b, 50), inside);
        EXPECT_EQ(bitmap.pixel(width - b, 50), corner);
        EXPECT_EQ(bitmap.pixel(width - b - 1, 50), inside);
        EXPECT_EQ(bitmap.pixel(50, b - 1), corner);
        EXPECT_EQ(bitmap.pixel(50, b), inside);
        EXPECT_EQ(bitmap.pixel(50, height - b), corner);
        EXPECT_EQ(bitmap.pixel(50, height - b - 1), inside);
        // The band: 104.76 - b - 1 < y < 107.76.
        const int firstBand = b == 1 ? 103 : 102;
        // With b = 1 the lower bound is 102.76 and the band starts at row 103; with b = 2 it is
        // 101.76 and row 102. Row 107 is the last in both cases. The middle itself is 220 / 2.1,
        // the height of the face within the bitmap.
        EXPECT_EQ(bitmap.pixel(50, firstBand - 1), inside);
        EXPECT_EQ(bitmap.pixel(50, firstBand), corner);
        EXPECT_EQ(bitmap.pixel(width / 2, 107), corner);
        EXPECT_EQ(bitmap.pixel(50, 108), inside);
    }
    // A null image has no corner pixel to take the colour from; the call must return and leave it
    // null.
    QImage none;
    TIDDetailDlg::ClearCardFrame(none);
    EXPECT_TRUE(none.isNull());
}

} // namespace
