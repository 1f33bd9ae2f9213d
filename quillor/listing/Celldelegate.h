#pragma once
// Draws the history list's cells and its grid. A plain cell (not selected,
// not current) is its finished text on one line, cut with an ellipsis where
// the column is too narrow, placed as the style places it, its digits and
// ideographs set glyph by glyph where the shaper would set them, without
// shaping each cell anew; other cells are drawn by the style. The grid lines
// are filled as rectangles where the view would draw them: the view's own
// lines go through the span blender a pixel at a time. Over Fusion the view's
// style leaves out the empty row panel of a plain cell.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QStyledItemDelegate>

#include <array>
#include <memory>
#include <vector>

class QTableView;
class RecordListModel;

class RecordCellDelegate : public QStyledItemDelegate {
public:
    // Draws the cells and the grid of view, whose own grid it turns off.
    RecordCellDelegate(QTableView& view, const RecordListModel& model);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which faces a line of text is set in, for its height and baseline.
    enum class Faces { Latin, Wide, Both };
    struct LineMetrics {
        qreal ascent = 0;
        int height = 0;
    };
    // The cached advances, glyphs and line metrics are those of font.
    void useFont(const QFont& font) const;
    // The style's text margin and grid colour, asked once a drawing of the
    // view, as the view asks its own.
    void usePass(const QStyleOptionViewItem& option) const;
    // True when text surely fits width without measuring the whole line.
    bool surelyFits(const QString& text, int width) const;
    static Faces facesOf(const QString& text);
    // Draws text at the baseline point from its characters' glyphs one by
    // one, as the shaper would place them; false, drawing nothing, when a
    // character is not such a simple glyph.
    bool drawGlyphs(QPainter* painter, const QPointF& baseline, const QString& text) const;

    // What is known of one character in the font; learnt when first asked.
    struct Char {
        static constexpr int Unknown = -2, Shaped = -1;
        qreal width = -1; // its advance alone; < 0 until asked
        int font = Unknown; // in fonts_; Shaped for a character drawn by the shaper
        quint32 index = 0;
        qreal advance = 0; // where the shaper sets the next glyph
    };
    // Pages of 256 characters, made when first used: an entry keeps its
    // place while others are learnt.
    using Page = std::array<Char, 256>;
    Char& charOf(char16_t c) const;
    const Char& glyphOf(char16_t c) const;

    const QTableView& view_;
    const RecordListModel& model_;
    const QObject* viewport_ = nullptr;
    mutable QFont font_;
    mutable QFontMetricsF metrics_{QFont()};
    mutable LineMetrics lines_[3];
    mutable std::array<std::unique_ptr<Page>, 256> chars_;
    mutable std::vector<QRawFont> fonts_;
    // Given the glyphs of each run in place, for the time of its drawing.
    mutable QGlyphRun run_;
    mutable bool passKnown_ = false;
    mutable const QStyle* passStyle_ = nullptr;
    mutable int margin_ = 0;
    mutable QColor grid_;
};
