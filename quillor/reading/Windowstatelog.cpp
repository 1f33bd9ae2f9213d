/*
 * Keeps a text picture of the visible windows in a file. A timer in the writer object calls
 * describe, which walks the top-level windows with their widgets, trees, tables and actions and
 * returns it all as one string. The string goes to the file only when it differs from the last one
 * written. The walk reads live widgets, so it has to run on the GUI thread, where the timer of a
 * writer created there fires.
 */
#include "Windowstatelog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

namespace {

// Each of the three characters would break a line or a field apart for the reader of the file. The
// text is taken by value because replace changes it in place.
QString clean(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

QString rectFields(const QRect& r)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The first matching cast decides; a widget of another kind gives an empty text, and its line is
// still written.
QString widgetText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    // The current text comes first, then the entries: A and B with B current give B|A,B.
    if (auto* box = qobject_cast<const QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return box->currentText() + u'|' + items.join(u',');
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    return {};
}

QString nodePath(const QTreeWidgetItem* node)
{
    QStringList parts;
    // Climbs from the node to its top-level item and puts each text in front, so a node B under A
    // gives A/B.
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join(u'/');
}

// The widget must lie inside the window, as mapTo demands. Trees and tables pass their viewport,
// because item rectangles are relative to that and not to the view with its header.
QRect inWindow(const QWidget* from, const QRect& r, const QWidget* window)
{
    return QRect(from->mapTo(window, r.topLeft()), r.size());
}

void describeTree(QStringList& out, const QString& win, const QTreeWidget* tree, const QWidget* window)
{
    QStringList captions;
    for (int c = 0; c < tree->columnCount(); ++c)
        captions << tree->headerItem()->text(c);
    out << QStringLiteral("header\t%1\t%2\t%3").arg(win, tree->objectName(), clean(captions.join(u'|')));
    // A std::function held by name, so that the lambda can call itself for the children.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        const QRect r = tree->visualItemRect(node);
        // An item without a rectangle, such as a hidden one, is left out together with its whole
        // branch.
        if (r.isEmpty())
            return;
        QStringList cells;
        for (int c = 0; c < tree->columnCount(); ++c)
            cells << node->text(c);
        out << QStringLiteral("node\t%1\t%2\t%3\t%4\t%5\t%6\t%7")
                   .arg(win, tree->objectName(), clean(nodePath(node)))
                   .arg(int(tree->currentItem() == node))
                   .arg(int(node->isSelected()))
                   .arg(rectFields(inWindow(tree->viewport(), r, window)), clean(cells.join(u'|')));
        // Children of a collapsed node are not on display, so the walk does not go down to them.
        if (node->isExpanded())
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
}

void describeTable(QStringList& out, const QString& win, const QTableView* view, const QWidget* window)
{
    const QAbstractItemModel* model = view->model();
    // A view may have no model yet; then it has no header or row lines either, just its widget
    // line.
    if (!model)
        return;
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    out << QStringLiteral("header\t%1\t%2\t%3").arg(win, view->objectName(), clean(captions.join(u'|')));
    out << QStringLiteral("rows\t%1\t%2\t%3").arg(win, view->objectName()).arg(model->rowCount());
    // The first rows are enough to tell one list from another.
    for (int r = 0; r < std::min(model->rowCount(), 5); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        // The position is that of the cell in the first column, not of the whole row.
        const QRect rect = view->visualRect(model->index(r, 0));
        out << QStringLiteral("row\t%1\t%2\t%3\t%4\t%5\t%6")
                   .arg(win, view->objectName())
                   .arg(r)
                   .arg(int(view->selectionModel() && view->selectionModel()->isRowSelected(r)))
                   .arg(rectFields(inWindow(view->viewport(), rect, window)), clean(cells.join(u'|')));
    }
}

QString describe()
{
    QStringList out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The object name is the key in each line, so a window without one cannot be told apart
        // and is skipped.
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        const QString win = window->objectName();
        out << QStringLiteral("window\t%1\t%2\t%3").arg(win, clean(window->windowTitle()), rectFields(window->geometry()));
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            // Qt gives its internal child widgets names that begin with qt_, and those are left
            // out. The page buttons of a tool box are the exception, since they carry the captions
            // of the groups.
            const bool groupHeader = name == QLatin1String("qt_toolbox_toolboxbutton");
            if (name.isEmpty() || (name.startsWith(QLatin1String("qt_")) && !groupHeader))
                continue;
            out << QStringLiteral("widget\t%1\t%2\t%3\t%4\t%5\t%6\t%7")
                       .arg(win, name, QString::fromLatin1(w->metaObject()->className()))
                       .arg(int(w->isVisible()))
                       .arg(int(w->isEnabled()))
                       .arg(rectFields(inWindow(w, w->rect(), window)), clean(widgetText(w)));
            // The widget line above is written for hidden widgets too, with 0 for shown; the
            // contents follow just for a visible tree or table.
            if (auto* tree = qobject_cast<QTreeWidget*>(w); tree && tree->isVisible())
                describeTree(out, win, tree, window);
            else if (auto* table = qobject_cast<QTableView*>(w); table && table->isVisible())
                describeTable(out, win, table, window);
        }
        const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
        for (QAction* a : window->findChildren<QAction*>()) {
            if (a->objectName().isEmpty() || a->isSeparator())
                continue;
            // Stays at -1 in all four fields when no toolbar shows a button for the action. With
            // buttons in several bars the last visible one counts.
            QRect r(-1, -1, -1, -1);
            for (QToolBar* bar : bars)
                if (QWidget* button = bar->widgetForAction(a); button && button->isVisible())
                    r = inWindow(button, button->rect(), window);
            out << QStringLiteral("action\t%1\t%2\t%3\t%4\t%5\t%6")
                       .arg(win, a->objectName())
                       .arg(int(a->isVisible()))
                       .arg(int(a->isEnabled()))
                       .arg(clean(a->toolTip()), rectFields(r));
        }
    }
    return out.join(u'\n') + u'\n';
}

class WindowStateWriter : public QObject {
public:
    WindowStateWriter(QString file, QObject* parent) : QObject(parent), file_(std::move(file))
    {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { writeIfChanged(); });
        timer_.start();
    }

private:
    void writeIfChanged()
    {
        // The text ends in a line feed even when no window is shown, so it differs from the empty
        // last_ and the first tick tries to write.
        const QString now = describe();
        if (now == last_)
            return;
        // QSaveFile writes to a temporary file and puts it in place on commit, so a reader does
        // not meet a half-written picture. last_ changes only after a successful commit; after a
        // failure the next tick tries again, even if the windows stayed the same.
        QSaveFile f(file_);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(now.toUtf8());
        if (f.commit())
            last_ = now;
    }

    QString file_;
    QString last_;
    QTimer timer_;
};

} // namespace

bool InstallWindowStateLogFromEnvironment()
{
    const QString file = qEnvironmentVariable("QUILLOR_WINDOW_STATE");
    if (file.isEmpty() || !qApp)
        return false;
    // Owned by the application object, which deletes it; that is why qApp must exist before this
    // call.
    new WindowStateWriter(file, qApp);
    return true;
}
