#pragma once
// What the running program's windows hold, as its window-state file gives
// it (reading/Windowstatelog.h), and real pointer clicks and keys on them.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

class WindowState {
public:
    explicit WindowState(QString file) : file_(std::move(file)) {}

    // Reads the file afresh.
    void refresh();
    // The first line whose leading fields are these.
    std::optional<QStringList> line(const QStringList& lead) const;
    QList<QStringList> lines(const QStringList& lead) const;

    // Shortcuts on window win.
    QString text(const QString& win, const QString& widget) const;           // "" when absent
    bool shown(const QString& win, const QString& widget) const;
    bool actionShown(const QString& win, const QString& action) const;
    bool actionEnabled(const QString& win, const QString& action) const;
    QString actionHint(const QString& win, const QString& action) const;
    // The captions of the group bar's headers that are shown, in order.
    QStringList groupHeaders(const QString& win) const;
    QString header(const QString& win, const QString& view) const;
    int rowCount(const QString& win, const QString& view) const;             // -1 when absent
    QString rowCells(const QString& win, const QString& view, int row) const;
    // The screen rectangle of a widget, a node (by path), an action's button or a group header.
    std::optional<QRect> widgetRect(const QString& win, const QString& widget) const;
    std::optional<QRect> nodeRect(const QString& win, const QString& tree, const QString& path) const;
    std::optional<QRect> actionRect(const QString& win, const QString& action) const;
    std::optional<QRect> groupRect(const QString& win, const QString& caption) const;
    std::optional<QRect> windowRect(const QString& win) const;

private:
    std::optional<QRect> onScreen(const QString& win, const QStringList& fields, int at) const;
    QString file_;
    QList<QStringList> lines_;
};

// Real input through XTest (xdotool): 0 when it was sent.
bool clickAt(const QRect& rect, int clicks = 1);
bool pressKeys(const QStringList& keys);
bool typeText(const QString& text);
// The colour the display shows at a point of the screen.
QColor screenColour(const QPoint& at);
QImage screenShot();

} // namespace testsupport
