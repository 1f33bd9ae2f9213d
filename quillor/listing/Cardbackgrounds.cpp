/*
 * Draws the pictures that lie behind the card's labels, at a fixed pixel size. The tinted card
 * with its waves serves as the face; the back starts from another such card and adds its own
 * drawing and text. Each accessor keeps its picture in a local static, so the first call draws it
 * and later calls return the same image. The back draws text, so the Qt application object must
 * exist before its first call.
 */
#include "Cardbackgrounds.h"

#include "Cardfont.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QRectF CardRect(4, 4, CardBackgroundWidth - 8, CardBackgroundHeight - 8);

QImage blankCard()
{
    QImage image(CardBackgroundWidth, CardBackgroundHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels and the tint covers just the rounded outline, so this fill
    // is what makes the corners white.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(CardRect, 40, 40);
    QLinearGradient tint(CardRect.topLeft(), CardRect.bottomRight());
    tint.setColorAt(0, QColor(222, 236, 250));
    tint.setColorAt(0.55, QColor(246, 236, 242));
    tint.setColorAt(1, QColor(226, 238, 250));
    p.fillPath(outline, tint);
    p.setClipPath(outline);
    // Guilloche: two families of interleaved waves.
    for (int family = 0; family < 2; ++family) {
        p.setPen(QPen(family ? QColor(236, 190, 214) : QColor(170, 204, 236), 1.2));
        for (int k = 0; k < 24; ++k) {
            QPainterPath wave;
            // The last base is 20 + 23 * 26 = 618 and the sines add at most 11 + 5 = 16, so the
            // waves span 4 to 634, the height of CardRect.
            const double base = 20 + k * 26.0;
            for (int x = 0; x <= CardBackgroundWidth; x += 6) {
                const double y = base + 11 * std::sin(x / 37.0 + k * 0.7 + family * std::numbers::pi / 2)
                                 + 5 * std::sin(x / 11.0 + family);
                if (x == 0)
                    wave.moveTo(x, y);
                else
                    wave.lineTo(x, y);
            }
            p.drawPath(wave);
        }
    }
    // With the clip still on, the outer half of the 2-pixel outline would be cut off.
    p.setClipping(false);
    p.setPen(QPen(QColor(150, 180, 210), 2));
    p.drawPath(outline);
    return image;
}

QImage drawBack()
{
    QImage image = blankCard();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Emblem: a red disc with a large star and four small ones.
    const QPointF centre(150, 150);
    p.setPen(QPen(QColor(200, 150, 40), 4));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(centre, 95, 95);
    auto star = [&p](QPointF c, double r) {
        QPolygonF poly;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, the first straight up; odd ones lie at 0.4 of the
            // radius, so a star of 34 has its notches at 13.6.
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double rr = i % 2 ? r * 0.4 : r;
            poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        p.drawPolygon(poly);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 40));
    star(centre + QPointF(-20, -20), 34);
    for (int i = 0; i < 4; ++i)
        star(centre + QPointF(30 + (i % 2) * 10, -55 + i * 22), 10);
    // Title lines at the top right.
    p.setPen(QColor(40, 40, 40));
    p.setFont(CardFont(CardFace, -52));
    p.drawText(QRectF(330, 70, 620, 70), Qt::AlignCenter, QStringLiteral("中华人民共和国"));
    p.setFont(CardFont(CardFace, -78));
    p.drawText(QRectF(330, 150, 620, 100), Qt::AlignCenter, QStringLiteral("居民身份证"));
    // The wall across the lower half.
    p.setPen(QPen(QColor(190, 170, 140), 3));
    // Without this the star's yellow brush would fill the wall path and the blocks.
    p.setBrush(Qt::NoBrush);
    QPainterPath wall;
    for (int x = 0; x <= CardBackgroundWidth; x += 4) {
        const double y = 360 + 40 * std::sin(x / 140.0) + 15 * std::sin(x / 47.0);
        if (x == 0)
            wall.moveTo(x, y);
        else
            wall.lineTo(x, y);
    }
    p.drawPath(wall);
    for (int x = 20; x < CardBackgroundWidth; x += 110) {
        // The same curve as the wall, so each block's bottom edge meets the line at its middle.
        const double y = 360 + 40 * std::sin(x / 140.0) + 15 * std::sin(x / 47.0);
        p.drawRect(QRectF(x - 12, y - 34, 24, 34));
    }
    // Captions of the value rows, left of where the labels go.
    p.setPen(QColor(30, 30, 30));
    p.setFont(CardFont(CardFace, -38));
    // Text is placed by its baseline, here 38 pixels, one font size, below the unscaled top of the
    // matching label.
    p.drawText(QPointF(190, 449 + 38), QStringLiteral("签发机关"));
    p.drawText(QPointF(190, 528 + 38), QStringLiteral("有效期限"));
    return image;
}

} // namespace

const QImage& CardFaceBackground()
{
    static const QImage face = blankCard();
    return face;
}

const QImage& CardBackBackground()
{
    static const QImage back = drawBack();
    return back;
}
