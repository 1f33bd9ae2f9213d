#pragma once
// Draws the history list's cells and its grid. A plain cell (not selected,
// not current) is its finished text on one line, cut with an ellipsis where
// the column is too narrow, placed as the style places it, its digits and
// ideographs set glyph by glyph where the shaper would set them, without
// shaping each cell anew; other cells are drawn by the style. The grid lines are filled as rectangles where the
// view would draw them: the view's own lines go through the span blender a
// pixel at a time.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QStyledItemDelegate>

#include <vector>

class QTableView;
class RecordListModel;

class RecordCellDelegate : public QStyledItemDelegate {
public:
    // Draws the cells and the grid of view, whose own grid it turns off.
    RecordCellDelegate(QTableView& view, const RecordListModel& model);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Which faces a line of text is set in, for its height and baseline.
    enum class Faces { Latin, Wide, Both };
    struct LineMetrics {
        qreal ascent = 0;
        int height = 0;
    };
    // The cached advances and line metrics are those of font.
    void useFont(const QFont& font) const;
    // True when text surely fits width without measuring the whole line.
    bool surelyFits(const QString& text, int width) const;
    static Faces facesOf(const QString& text);
    // Draws text at the baseline point from its characters' glyphs one by
    // one, as the shaper would place them; false, drawing nothing, when a
    // character is not such a simple glyph.
    bool drawGlyphs(QPainter* painter, const QPointF& baseline, const QString& text) const;

    struct Glyph {
        int font = -1; // in fonts_; -1 for a character drawn by the shaper
        quint32 index = 0;
        qreal advance = 0;
    };
    const Glyph& glyphOf(char16_t c) const;

    const QTableView& view_;
    const RecordListModel& model_;
    mutable QFont font_;
    // Advances of single characters.
    mutable QHash<char16_t, qreal> advances_;
    mutable QFontMetricsF metrics_{QFont()};
    mutable LineMetrics lines_[3];
    mutable QHash<char16_t, Glyph> glyphs_;
    mutable std::vector<QRawFont> fonts_;
};
