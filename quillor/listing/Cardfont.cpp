#include "Cardfont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

#include <cmath>
#include <mutex>

namespace {

// The Windows faces are not on this system; these stand for them.
void registerFaces()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(CardFace, QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});
        QFont::insertSubstitutions(ReadTimeFace, QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
        QFont::insertSubstitutions(CardNumberFace, QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    });
}

// Ascent plus descent of the face at 100 pixels, measured once a face: every
// card layout asks again, and measuring loads the face's engine anew once the
// font cache has let it go.
qreal cellAt100(const QFont& font)
{
    static QHash<QString, qreal> cells;
    const auto known = cells.constFind(font.family());
    if (known != cells.cend())
        return *known;
    QFont probe = font;
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    const qreal cell = metrics.ascent() + metrics.descent();
    cells.insert(font.family(), cell);
    return cell;
}

} // namespace

QFont CardFont(const QString& face, int windowsHeight)
{
    registerFaces();
    QFont font(face);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (windowsHeight < 0) {
        font.setPixelSize(-windowsHeight);
    } else if (windowsHeight > 0) {
        // The cell height holds the ascent and descent; the pixel size is the em.
        font.setPixelSize(std::max(1, int(std::lround(windowsHeight * 100.0 / cellAt100(font)))));
    }
    return font;
}
