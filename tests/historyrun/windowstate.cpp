/*
 * Loads a tab-separated text file into lists of fields and answers questions about windows,
 * widgets, actions and rows by matching a line's leading fields. The lookups go through lines()
 * and read fixed field positions of what it finds, so they describe the file as it was at the last
 * refresh(). Rectangles are stored relative to their window and moved to screen coordinates by
 * onScreen(). The free functions at the end send real mouse and key input through xdotool and read
 * pixels back from the screen.
 */
#include "windowstate.h"

#include "xdotool.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace testsupport {

void WindowState::refresh()
{
    // Cleared before the file is opened, so when it can't be read the lookups report absence
    // instead of stale lines.
    lines_.clear();
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Blank lines are dropped, but empty fields between tabs are kept, because the lookups count
    // on fixed field positions.
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lines_ << l.split(u'\t');
}

QList<QStringList> WindowState::lines(const QStringList& lead) const
{
    QList<QStringList> out;
    // Whole fields are compared, so a lead ending in row "1" does not match row "10".
    for (const QStringList& l : lines_)
        if (l.size() >= lead.size() && l.mid(0, lead.size()) == lead)
            out << l;
    return out;
}

std::optional<QStringList> WindowState::line(const QStringList& lead) const
{
    const QList<QStringList> all = lines(lead);
    return all.isEmpty() ? std::nullopt : std::optional<QStringList>(all.first());
}

QString WindowState::text(const QString& win, const QString& widget) const
{
    const auto l = line({QStringLiteral("widget"), win, widget});
    // value() gives an empty string for a line that is too short, so such a line reads like an
    // absent one.
    return l ? l->value(10) : QString();
}

bool WindowState::shown(const QString& win, const QString& widget) const
{
    const auto l = line({QStringLiteral("widget"), win, widget});
    return l && l->value(4) == QLatin1String("1");
}

bool WindowState::actionShown(const QString& win, const QString& action) const
{
    const auto l = line({QStringLiteral("action"), win, action});
    // Field 8 is the width of the rectangle that actionRect() reads from field 6 on; an action
    // without a width has no button to see.
    return l && l->value(3) == QLatin1String("1") && l->value(8).toInt() > 0;
}

bool WindowState::actionEnabled(const QString& win, const QString& action) const
{
    const auto l = line({QStringLiteral("action"), win, action});
    return l && l->value(4) == QLatin1String("1");
}

QString WindowState::actionHint(const QString& win, const QString& action) const
{
    const auto l = line({QStringLiteral("action"), win, action});
    return l ? l->value(5) : QString();
}

QStringList WindowState::groupHeaders(const QString& win) const
{
    QList<QStringList> shown;
    // Several header buttons share this object name, hence lines() and not line(). Field 7 is the
    // top edge, sorted as a number so that 90 comes before 120.
    for (const QStringList& l : lines({QStringLiteral("widget"), win, QStringLiteral("qt_toolbox_toolboxbutton")}))
        if (l.value(4) == QLatin1String("1"))
            shown << l;
    // Top to bottom, as the bar shows them.
    std::sort(shown.begin(), shown.end(), [](const QStringList& a, const QStringList& b) { return a.value(7).toInt() < b.value(7).toInt(); });
    QStringList out;
    for (const QStringList& l : shown)
        out << l.value(10);
    return out;
}

QString WindowState::header(const QString& win, const QString& view) const
{
    const auto l = line({QStringLiteral("header"), win, view});
    return l ? l->value(3) : QString();
}

int WindowState::rowCount(const QString& win, const QString& view) const
{
    const auto l = line({QStringLiteral("rows"), win, view});
    // Separates a view with no rows (0) from one that has no line at all (-1).
    return l ? l->value(3).toInt() : -1;
}

QString WindowState::rowCells(const QString& win, const QString& view, int row) const
{
    const auto l = line({QStringLiteral("row"), win, view, QString::number(row)});
    return l ? l->value(9) : QString();
}

std::optional<QRect> WindowState::windowRect(const QString& win) const
{
    const auto l = line({QStringLiteral("window"), win});
    if (!l)
        return std::nullopt;
    return QRect(l->value(3).toInt(), l->value(4).toInt(), l->value(5).toInt(), l->value(6).toInt());
}

std::optional<QRect> WindowState::onScreen(const QString& win, const QStringList& fields, int at) const
{
    const auto window = windowRect(win);
    // Takes x, y, width and height from four fields starting at `at`. Missing or unreadable
    // numbers become 0, so a short line ends as an empty rectangle and gives no result.
    const QRect r(fields.value(at).toInt(), fields.value(at + 1).toInt(), fields.value(at + 2).toInt(),
                  fields.value(at + 3).toInt());
    if (!window || r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    // With the window at (100, 50), a rectangle at (10, 20) lands at (110, 70); its size is
    // unchanged.
    return r.translated(window->topLeft());
}

std::optional<QRect> WindowState::widgetRect(const QString& win, const QString& widget) const
{
    const auto l = line({QStringLiteral("widget"), win, widget});
    // A hidden widget gives no rectangle, even if its line holds one.
    return l && l->value(4) == QLatin1String("1") ? onScreen(win, *l, 6) : std::nullopt;
}

std::optional<QRect> WindowState::nodeRect(const QString& win, const QString& tree, const QString& path) const
{
    const auto l = line({QStringLiteral("node"), win, tree, path});
    return l ? onScreen(win, *l, 6) : std::nullopt;
}

std::optional<QRect> WindowState::actionRect(const QString& win, const QString& action) const
{
    const auto l = line({QStringLiteral("action"), win, action});
    return l ? onScreen(win, *l, 6) : std::nullopt;
}

std::optional<QRect> WindowState::groupRect(const QString& win, const QString& caption) const
{
    // A hidden header with the same caption is passed over and the search goes on.
    for (const QStringList& l : lines({QStringLiteral("widget"), win, QStringLiteral("qt_toolbox_toolboxbutton")}))
        if (l.value(10) == caption && l.value(4) == QLatin1String("1"))
            return onScreen(win, l, 6);
    return std::nullopt;
}

bool clickAt(const QRect& rect, int clicks)
{
    const QPoint c = rect.center();
    // One xdotool run moves the pointer and then clicks, in that order. The last "1" is the left
    // button; clicks = 2 makes a double click.
    return xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("1")})
           == 0;
}

bool pressKeys(const QStringList& keys)
{
    return xdotool(QStringList{QStringLiteral("key")} + keys) == 0;
}

bool typeText(const QString& text)
{
    return xdotool({QStringLiteral("type"), text}) == 0;
}

QImage screenShot()
{
    // Window id 0 grabs the whole screen, so popups and other windows are in the picture too.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QColor screenColour(const QPoint& at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace testsupport
