/*
 * Takes over the painting of a label to control the distance between its lines. An event filter
 * intercepts the label's paint events, lays the text out afresh from the label's current
 * properties and draws it. Nothing is cached, so later changes of text, font or colour show at the
 * next paint.
 */
#include "Roomylines.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// Lines of Chinese text are set this many ems apart.
constexpr qreal LineStepEms = 1.4;

class RoomyLines : public QObject {
public:
    // The label is the parent, so the filter is deleted with it and label_ does not outlive its
    // target.
    explicit RoomyLines(QLabel* label) : QObject(label), label_(label) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != label_ || event->type() != QEvent::Paint)
            return false;
        paint();
        // Returning true keeps the label from painting its own text over this one.
        return true;
    }

private:
    void paint()
    {
        const QRect area = label_->contentsRect().adjusted(label_->margin(), label_->margin(), -label_->margin(),
                                                           -label_->margin());
        const QFont font = label_->font();
        const QFontMetricsF metrics(font);
        // The font's own spacing is the lower limit: at 20 pixels the step is 28, unless the font
        // asks for more.
        const qreal step = std::max(metrics.lineSpacing(), LineStepEms * QFontInfo(font).pixelSize());
        QTextLayout layout(label_->text(), font, label_);
        QTextOption option(label_->alignment());
        // Chinese text has few spaces, so a line may also break inside a run of characters.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal top = area.top();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(area.left(), top));
            top += step;
        }
        layout.endLayout();
        QPainter painter(label_);
        painter.setPen(label_->palette().color(label_->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                               label_->foregroundRole()));
        layout.draw(&painter, QPointF());
    }

    QLabel* label_;
};

} // namespace

void DrawWithRoomyLines(QLabel* label)
{
    label->installEventFilter(new RoomyLines(label));
}
