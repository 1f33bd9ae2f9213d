#include "Celldelegate.h"

#include "Virtuallistview.h"

#include <QPainter>
#include <QTableView>
#include <QTextLayout>


RecordCellDelegate::RecordCellDelegate(QTableView& view, const RecordListModel& model)
    : QStyledItemDelegate(&view)
    , view_(view)
    , model_(model)
{
    view.setShowGrid(false);
    view.setItemDelegate(this);
}

namespace {

// Characters whose advances simply add up: Latin without combining marks,
// CJK punctuation and ideographs, full-width forms.
bool simpleCharacter(char16_t c)
{
    return c < 0x0300 || (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

void RecordCellDelegate::useFont(const QFont& font) const
{
    if (font == font_ && lines_[0].height > 0)
        return;
    font_ = font;
    advances_.clear();
    // A line is as high as the faces it is set in, as the style lays it out.
    const QString samples[3] = {QStringLiteral("0"), QStringLiteral("汉"), QStringLiteral("0汉")};
    for (int i = 0; i < 3; ++i) {
        QTextLayout layout(samples[i], font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        lines_[i] = {line.ascent(), qRound(line.ascent() + line.descent())};
    }
}

RecordCellDelegate::Faces RecordCellDelegate::facesOf(const QString& text)
{
    bool latin = false, wide = false;
    for (const QChar c : text)
        (c.unicode() < 0x0300 ? latin : wide) = true;
    return wide ? (latin ? Faces::Both : Faces::Wide) : Faces::Latin;
}

bool RecordCellDelegate::surelyFits(const QString& text, const QFontMetrics& metrics, int width) const
{
    int sum = 0;
    for (const QChar c : text) {
        if (!simpleCharacter(c.unicode()))
            return false;
        auto it = advances_.constFind(c.unicode());
        if (it == advances_.constEnd())
            it = advances_.insert(c.unicode(), metrics.horizontalAdvance(c));
        sum += *it;
        if (sum > width)
            return false;
    }
    // Room for kerning and rounding.
    return sum + 2 <= width;
}

void RecordCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell without its grid pixels, as the view gives it with its own grid.
    QStyleOptionViewItem cell(option);
    cell.rect.adjust(0, 0, -1, -1);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, cell, index);
    } else if (const QString text = model_.cellText(index.row(), index.column()); !text.isEmpty()) {
        useFont(option.font);
        const QWidget* widget = option.widget ? option.widget : &view_;
        const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect rect = cell.rect.adjusted(margin, 0, -margin, 0);
        const QFontMetrics& metrics = option.fontMetrics;
        const QString shown = surelyFits(text, metrics, rect.width()) || metrics.horizontalAdvance(text) <= rect.width()
                                  ? text
                                  : metrics.elidedText(text, Qt::ElideRight, rect.width());
        const LineMetrics& line = lines_[int(facesOf(shown))];
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        const QPen pen = painter->pen();
        painter->setPen(option.palette.color(group, QPalette::Text));
        if (painter->font() != option.font)
            painter->setFont(option.font);
        painter->drawText(QPointF(rect.left(), rect.top() + (rect.height() - line.height) / 2 + line.ascent), shown);
        painter->setPen(pen);
    }
    const QColor grid = QColor::fromRgba(QRgb(view_.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view_)));
    const QRect& r = option.rect;
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), grid);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), grid);
}
