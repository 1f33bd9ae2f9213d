#include "Celldelegate.h"

#include "Virtuallistview.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>

#include <array>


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

// Characters the shaper sets each by its own glyph at its own advance, with
// no pair of them kerned or joined: digits, the marks of dates, times and
// numbers, and CJK ideographs (of a font of their own).
bool plainGlyph(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'-' || c == u':' || c == u'.' || c == u'/'
           || (c >= 0x4E00 && c <= 0x9FFF);
}

} // namespace

void RecordCellDelegate::useFont(const QFont& font) const
{
    if (font == font_ && lines_[0].height > 0)
        return;
    font_ = font;
    metrics_ = QFontMetricsF(font);
    advances_.clear();
    glyphs_.clear();
    fonts_.clear();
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
    // The ellipsis of a cut text is the Latin face's.
    for (const QChar c : text)
        (c.unicode() < 0x0300 || c.unicode() == 0x2026 ? latin : wide) = true;
    return wide ? (latin ? Faces::Both : Faces::Wide) : Faces::Latin;
}

bool RecordCellDelegate::surelyFits(const QString& text, int width) const
{
    // Unrounded advances: rounded ones drift a pixel in every few characters.
    qreal sum = 0;
    for (const QChar c : text) {
        if (!simpleCharacter(c.unicode()))
            return false;
        auto it = advances_.constFind(c.unicode());
        if (it == advances_.constEnd())
            it = advances_.insert(c.unicode(), metrics_.horizontalAdvance(c));
        sum += *it;
        if (sum > width)
            return false;
    }
    // Room for kerning.
    return sum + 2 <= width;
}

const RecordCellDelegate::Glyph& RecordCellDelegate::glyphOf(char16_t c) const
{
    auto it = glyphs_.constFind(c);
    if (it != glyphs_.constEnd())
        return *it;
    Glyph glyph;
    if (plainGlyph(c)) {
        // Laid out twice over: the second glyph's place is the first's advance.
        const QChar ch(c);
        QTextLayout layout(QString(2, ch), font_);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() == 1 && runs[0].glyphIndexes().size() == 2
            && runs[0].glyphIndexes()[0] == runs[0].glyphIndexes()[1]) {
            const QRawFont raw = runs[0].rawFont();
            int f = 0;
            while (f < int(fonts_.size()) && !(fonts_[std::size_t(f)] == raw))
                ++f;
            if (f == int(fonts_.size()))
                fonts_.push_back(raw);
            glyph = {f, runs[0].glyphIndexes()[0], runs[0].positions()[1].x() - runs[0].positions()[0].x()};
        }
    }
    return *glyphs_.insert(c, glyph);
}

bool RecordCellDelegate::drawGlyphs(QPainter* painter, const QPointF& baseline, const QString& text) const
{
    constexpr int Most = 128;
    if (text.size() > Most)
        return false;
    // Copies: a glyph learnt later may move those the table already holds.
    std::array<Glyph, Most> glyphs;
    for (int i = 0; i < text.size(); ++i) {
        glyphs[std::size_t(i)] = glyphOf(text[i].unicode());
        if (glyphs[std::size_t(i)].font < 0)
            return false;
    }
    qreal x = 0;
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (int i = 0; i < text.size();) {
        const int font = glyphs[std::size_t(i)].font;
        indexes.clear();
        positions.clear();
        for (; i < text.size() && glyphs[std::size_t(i)].font == font; ++i) {
            indexes.append(glyphs[std::size_t(i)].index);
            positions.append(QPointF(x, 0));
            x += glyphs[std::size_t(i)].advance;
        }
        QGlyphRun run;
        run.setRawFont(fonts_[std::size_t(font)]);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter->drawGlyphRun(baseline, run);
    }
    return true;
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
        // The style cuts a text whose unrounded width is over the room.
        const QString shown = surelyFits(text, rect.width()) || metrics_.horizontalAdvance(text) <= rect.width()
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
        const QPointF baseline(rect.left(), rect.top() + (rect.height() - line.height) / 2 + line.ascent);
        if (!drawGlyphs(painter, baseline, shown))
            painter->drawText(baseline, shown);
        painter->setPen(pen);
    }
    const QColor grid = QColor::fromRgba(QRgb(view_.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view_)));
    const QRect& r = option.rect;
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), grid);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), grid);
}
