/*
 * Inspects the widgets of a form and reports each problem as a line of text, so an empty list
 * means nothing was found. One check compares the width a text needs with the width its control
 * has; the other filters the tree down to the controls placed by hand, then tests them against
 * their parent and their siblings. Both read the current geometry, so the form must be laid out
 * first.
 */
#include "formcheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace testsupport {

namespace {

// Room kept between a group's frame and what it holds.
constexpr int GroupMargin = 4;

// The widgets a form's author placed: children of the form, of its groups and
// of its plain panels, not the parts a complex control is made of.
bool placedByTheForm(const QWidget* w, const QWidget* root)
{
    const QWidget* parent = w->parentWidget();
    if (!parent || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    // What scrolls may be larger than its view.
    for (const QWidget* p = parent; p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return false;
    // Comparing meta-objects asks for a plain QWidget; a cast would accept every parent, as all
    // widgets derive from it.
    return parent == root || qobject_cast<const QGroupBox*>(parent)
           || parent->metaObject() == &QWidget::staticMetaObject;
}

// A picture, a border or a line that other controls are laid on by design.
bool background(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->pixmap().isNull() || label->text().isEmpty();
    // QLabel and other controls derive from QFrame, so the class is compared exactly. A frame
    // holding widgets is not background.
    return w->metaObject() == &QFrame::staticMetaObject && w->findChildren<QWidget*>().isEmpty();
}

} // namespace

QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Asks whether the widget would show if root did, so root itself need not be on screen.
        if (!w->isVisibleTo(root))
            continue;
        const QFontMetrics fm(w->font());
        int need = 0;
        // QPushButton is tried before its base QAbstractButton, which would otherwise take it.
        // Kinds not listed here keep a need of 0 and are never reported.
        if (auto* label = qobject_cast<QLabel*>(w))
            need = label->wordWrap() ? 0 : fm.horizontalAdvance(label->text().trimmed()) + 2 * label->margin();
        else if (auto* button = qobject_cast<QPushButton*>(w))
            need = fm.horizontalAdvance(button->text()) + 8;
        else if (auto* check = qobject_cast<QAbstractButton*>(w))
            need = check->text().isEmpty() ? 0 : check->sizeHint().width();
        else if (auto* box = qobject_cast<QComboBox*>(w)) {
            // The widest item counts, not the chosen one: items 60 and 90 pixels wide need 114.
            for (int i = 0; i < box->count(); ++i)
                need = std::max(need, fm.horizontalAdvance(box->itemText(i)) + 24);
        }
        if (need > w->width())
            out << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(need).arg(w->width());
    }
    return out;
}

QStringList misplacedControls(QWidget* root)
{
    QStringList out;
    QList<QWidget*> placed;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && placedByTheForm(w, root))
            placed << w;
    for (QWidget* w : placed) {
        const QWidget* parent = w->parentWidget();
        const int margin = qobject_cast<const QGroupBox*>(parent) ? GroupMargin : 0;
        // Both rectangles are in the parent's coordinates. A group of 100 by 50 accepts children
        // within the 92 by 42 area starting at (4, 4).
        if (!parent->rect().adjusted(margin, margin, -margin, -margin).contains(w->geometry()))
            out << QStringLiteral("%1 cut by %2").arg(w->objectName(), parent->objectName());
    }
    for (int i = 0; i < placed.size(); ++i) {
        // Starting at i + 1 visits each pair once, so an overlap is reported once.
        for (int j = i + 1; j < placed.size(); ++j) {
            QWidget* a = placed[i];
            QWidget* b = placed[j];
            if (a->parentWidget() != b->parentWidget() || background(a) || background(b))
                continue;
            // Controls that only touch pass: one at x 0 with width 10 does not intersect one at x
            // 10.
            if (a->geometry().intersects(b->geometry()))
                out << QStringLiteral("%1 covers %2").arg(a->objectName(), b->objectName());
        }
    }
    return out;
}

void saveScreenshot(QWidget* form, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUILLOR_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    form->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace testsupport
