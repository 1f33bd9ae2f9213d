#include "Cardfont.h"

#include <QFontMetricsF>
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
        QFont probe = font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).ascent() + QFontMetricsF(probe).descent();
        font.setPixelSize(std::max(1, int(std::lround(windowsHeight * 100.0 / cell))));
    }
    return font;
}
