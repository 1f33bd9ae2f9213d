/*
 * Keeps a pair of list widgets and their buttons in step. A selection change in one list sets the
 * buttons and clears the other list, so a selection sits on one side at a time. That clearing
 * raises the other list's signal in turn, and its handler then runs with nothing selected and ends
 * there. Deleting and moving work on the selected item and finish with a selection change, through
 * which the buttons are brought up to date.
 */
#include "Steplists.h"

#include "reading/Handlerguard.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>

int StepKindOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toInt();
}

void SetStepKind(QListWidgetItem* item, int kind)
{
    item->setData(Qt::UserRole, kind);
}

QListWidgetItem* SelectedItem(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void SelectAndFocus(QListWidget* list, int row)
{
    // A row outside the list leaves the selection as it was, so callers may pass row 0 for an
    // empty list.
    if (row < 0 || row >= list->count())
        return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void LeftSelectionChanged(const StepListControls& c)
{
    if (SelectedItem(c.left)) {
        c.add->setEnabled(true);
        for (QPushButton* b : {c.del, c.up, c.down, c.edit})
            if (b)
                b->setEnabled(false);
        c.right->clearSelection();
    } else {
        c.add->setEnabled(false);
        c.left->clearSelection();
    }
}

void RightSelectionChanged(const StepListControls& c)
{
    if (QListWidgetItem* item = SelectedItem(c.right)) {
        c.add->setEnabled(false);
        const int row = c.right->row(item);
        c.del->setEnabled(true);
        // With three rows, row 0 allows only down, row 1 both directions and row 2 only up.
        c.up->setEnabled(row > 0);
        c.down->setEnabled(row < c.right->count() - 1);
        if (c.edit)
            c.edit->setEnabled(StepKindOf(item) == CustomStep);
        c.left->clearSelection();
    } else {
        for (QPushButton* b : {c.del, c.up, c.down, c.edit})
            if (b)
                b->setEnabled(false);
        c.right->clearSelection();
    }
}

void ListEntered(QListWidget* list)
{
    // Clearing the selection does not reset the current item, which is what makes it possible to
    // select it again here.
    QListWidgetItem* focused = list->currentItem();
    list->clearSelection();
    if (focused)
        focused->setSelected(true);
}

void DisableListButtons(const StepListControls& c)
{
    for (QPushButton* b : {c.add, c.del, c.up, c.down, c.edit})
        if (b)
            b->setEnabled(false);
}

QListWidgetItem* AppendStep(QListWidget* right, const QString& caption, int kind)
{
    auto* item = new QListWidgetItem(caption, right);
    SetStepKind(item, kind);
    return item;
}

void DeleteStep(QListWidget* right, QListWidgetItem* item)
{
    {
        // The list selects the next item while it still counts the removed
        // one; that selection is not the one the buttons should follow.
        const QSignalBlocker block(right);
        delete item;
        right->clearSelection();
    }
    // The signals were blocked during the removal, so the handlers have heard nothing yet. The
    // layout is brought up to date first, then the signal is sent by hand, and the buttons follow
    // the now empty selection.
    right->doItemsLayout();
    emit right->itemSelectionChanged();
}

void RemoveSelectedStep(QListWidget* right)
{
    QListWidgetItem* item = SelectedItem(right);
    if (!item)
        return;
    // The row has to be read before the item is deleted. Removing row 2 of three leaves two rows,
    // and min(2, 1) selects row 1.
    const int row = right->row(item);
    DeleteStep(right, item);
    if (right->count() == 0)
        return;
    SelectAndFocus(right, std::min(row, right->count() - 1));
}

bool MoveSelectedStep(QListWidget* right, int direction)
{
    QListWidgetItem* item = SelectedItem(right);
    if (!item)
        return false;
    const int row = right->row(item);
    const int other = row + direction;
    if (other < 0 || other >= right->count())
        return false;
    // The items stay where they are and exchange caption and kind. Any further data put on an item
    // would have to be exchanged here too.
    QListWidgetItem* neighbour = right->item(other);
    const QString caption = item->text();
    const int kind = StepKindOf(item);
    item->setText(neighbour->text());
    SetStepKind(item, StepKindOf(neighbour));
    neighbour->setText(caption);
    SetStepKind(neighbour, kind);
    SelectAndFocus(right, other);
    return true;
}

namespace {

class FocusInFilter : public QObject {
public:
    FocusInFilter(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action))
    {
        // The widget is the filter's parent, so the filter goes away with it and callers keep no
        // pointer.
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            RunGuarded(static_cast<QWidget*>(watched), action_);
        // The event is passed on, so the widget still handles its focus change itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void OnFocusIn(QWidget* widget, std::function<void()> action)
{
    new FocusInFilter(widget, std::move(action));
}
