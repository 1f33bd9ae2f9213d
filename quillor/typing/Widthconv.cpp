#include "Widthconv.h"

#include "gbk_qt.h"

#include <QHash>

namespace {

// The characters of GBK's full-width row and the ideographic space, read
// from the GBK converter so that both directions agree with it.
struct WidthForms {
    QChar full[0x7F - 0x21]; // for ASCII 0x21 to 0x7E
    QHash<char16_t, char> half;
    QChar ideographicSpace;

    WidthForms()
    {
        for (int b = 0x21; b <= 0x7E; ++b) {
            const char code[2] = {char(0xA3), char(b + 0x80)};
            const QString c = gbk::decode(QByteArray(code, 2));
            full[b - 0x21] = c.at(0);
            half.insert(c.at(0).unicode(), char(b));
        }
        ideographicSpace = gbk::decode(QByteArray("\xA1\xA1", 2)).at(0);
    }
};

const WidthForms& forms()
{
    static const WidthForms f;
    return f;
}

} // namespace

QString FullWidthToHalfWidth(const QString& text)
{
    const WidthForms& f = forms();
    QString out(text);
    for (QChar& c : out) {
        if (c == f.ideographicSpace)
            c = QLatin1Char(' ');
        else if (const auto it = f.half.constFind(c.unicode()); it != f.half.cend())
            c = QLatin1Char(it.value());
    }
    return out;
}

QString HalfWidthToFullWidth(const QString& text)
{
    const WidthForms& f = forms();
    QString out(text);
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == ' ')
            c = f.ideographicSpace;
        else if (u >= 0x21 && u <= 0x7E)
            c = f.full[u - 0x21];
    }
    return out;
}
