#include "Celldelegate.h"

#include "Virtuallistview.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QTableView>
#include <QTextLayout>

namespace {

// The application's style, but for the row panel of a cell neither selected
// nor alternate, which it draws as nothing (the common style fills only the
// highlight and the alternate base): the view asks for it for every cell,
// and Fusion works out several derived colours for every call.
class PlainRowStyle : public QProxyStyle {
public:
    explicit PlainRowStyle(const QString& key) : QProxyStyle(key) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelItemViewRow && !(option->state & State_Selected))
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                item && !(item->features & QStyleOptionViewItem::Alternate))
                return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

RecordCellDelegate::RecordCellDelegate(QTableView& view, const RecordListModel& model)
    : QStyledItemDelegate(&view)
    , view_(view)
    , model_(model)
{
    view.setShowGrid(false);
    view.setItemDelegate(this);
    // Only over the style known to draw nothing there.
    const QString key = QApplication::style()->name();
    if (key.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        auto* style = new PlainRowStyle(key);
        style->setParent(&view);
        view.setStyle(style);
    }
    viewport_ = view.viewport();
    view.viewport()->installEventFilter(this);
}

bool RecordCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is no editor of the delegate's. Compared by its address:
    // it sends events while the view is taken down.
    if (watched == viewport_) {
        if (event->type() == QEvent::Paint)
            passKnown_ = false;
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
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
    for (auto& page : chars_)
        page.reset();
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

void RecordCellDelegate::usePass(const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget ? option.widget : &view_;
    const QStyle* style = widget->style();
    if (passKnown_ && style == passStyle_)
        return;
    passKnown_ = true;
    passStyle_ = style;
    margin_ = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    grid_ = QColor::fromRgba(QRgb(view_.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view_)));
}

RecordCellDelegate::Faces RecordCellDelegate::facesOf(const QString& text)
{
    bool latin = false, wide = false;
    // The ellipsis of a cut text is the Latin face's.
    for (const QChar c : text)
        (c.unicode() < 0x0300 || c.unicode() == 0x2026 ? latin : wide) = true;
    return wide ? (latin ? Faces::Both : Faces::Wide) : Faces::Latin;
}

RecordCellDelegate::Char& RecordCellDelegate::charOf(char16_t c) const
{
    std::unique_ptr<Page>& page = chars_[c >> 8];
    if (!page)
        page = std::make_unique<Page>();
    return (*page)[c & 0xFF];
}

bool RecordCellDelegate::surelyFits(const QString& text, int width) const
{
    // Unrounded advances: rounded ones drift a pixel in every few characters.
    qreal sum = 0;
    for (const QChar c : text) {
        if (!simpleCharacter(c.unicode()))
            return false;
        Char& known = charOf(c.unicode());
        if (known.width < 0)
            known.width = metrics_.horizontalAdvance(c);
        sum += known.width;
        if (sum > width)
            return false;
    }
    // Room for kerning.
    return sum + 2 <= width;
}

const RecordCellDelegate::Char& RecordCellDelegate::glyphOf(char16_t c) const
{
    Char& glyph = charOf(c);
    if (glyph.font != Char::Unknown)
        return glyph;
    glyph.font = Char::Shaped;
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
            glyph.font = f;
            glyph.index = runs[0].glyphIndexes()[0];
            glyph.advance = runs[0].positions()[1].x() - runs[0].positions()[0].x();
        }
    }
    return glyph;
}

bool RecordCellDelegate::drawGlyphs(QPainter* painter, const QPointF& baseline, const QString& text) const
{
    constexpr int Most = 128;
    const int n = int(text.size());
    if (n > Most)
        return false;
    std::array<quint32, Most> indexes;
    std::array<QPointF, Most> positions;
    std::array<int, Most> fonts;
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        const Char& glyph = glyphOf(text[i].unicode());
        if (glyph.font < 0)
            return false;
        fonts[std::size_t(i)] = glyph.font;
        indexes[std::size_t(i)] = glyph.index;
        positions[std::size_t(i)] = QPointF(x, 0);
        x += glyph.advance;
    }
    // One run for each stretch of glyphs of one font.
    for (int i = 0; i < n;) {
        const int start = i;
        const int font = fonts[std::size_t(i)];
        while (i < n && fonts[std::size_t(i)] == font)
            ++i;
        run_.setRawFont(fonts_[std::size_t(font)]);
        run_.setRawData(indexes.data() + start, positions.data() + start, i - start);
        painter->drawGlyphRun(baseline, run_);
    }
    run_.setRawData(nullptr, nullptr, 0);
    return true;
}

void RecordCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    usePass(option);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        // The cell without its grid pixels, as the view gives it with its own grid.
        QStyleOptionViewItem cell(option);
        cell.rect.adjust(0, 0, -1, -1);
        QStyledItemDelegate::paint(painter, cell, index);
    } else if (const QString text = model_.cellText(index.row(), index.column()); !text.isEmpty()) {
        useFont(option.font);
        const QRect rect = option.rect.adjusted(margin_, 0, -1 - margin_, -1);
        // The style cuts a text whose unrounded width is over the room.
        const QString shown = surelyFits(text, rect.width()) || metrics_.horizontalAdvance(text) <= rect.width()
                                  ? text
                                  : option.fontMetrics.elidedText(text, Qt::ElideRight, rect.width());
        const LineMetrics& line = lines_[int(facesOf(shown))];
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        // Text is drawn with the pen's solid colour alone: a pen of that
        // colour already set is kept as it is.
        const QColor& colour = option.palette.color(group, QPalette::Text);
        const QPen& current = painter->pen();
        const bool penSet = current.style() == Qt::SolidLine && current.brush().style() == Qt::SolidPattern
                            && current.color() == colour;
        QPen before;
        if (!penSet) {
            before = current;
            painter->setPen(colour);
        }
        if (painter->font() != option.font)
            painter->setFont(option.font);
        const QPointF baseline(rect.left(), rect.top() + (rect.height() - line.height) / 2 + line.ascent);
        if (!drawGlyphs(painter, baseline, shown))
            painter->drawText(baseline, shown);
        if (!penSet)
            painter->setPen(before);
    }
    const QRect& r = option.rect;
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), grid_);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), grid_);
}
