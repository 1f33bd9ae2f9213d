/*
 * Lets the user choose and order columns by moving entries between two lists. Buttons and double
 * clicks end in MoveSelected, which hands the items themselves from one list to the other, while a
 * drag within the right list goes through eventFilter, ItemMouseDown and ItemDragDrop and moves
 * texts between items that stay put. The selection handlers clear the other list's selection, so
 * the enabled button matches the list in use. FillColumnLists must run before the captions are
 * read back with ShownCaptions.
 */
#include "Customsetdlg.h"

#include "Listitem.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "reading/Placement.h"

#include <QApplication>
#include <QMouseEvent>

TCustomSetDlg::TCustomSetDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    CentreOnScreen(this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(DelButton, &QPushButton::clicked, this, [this] { DelButtonClick(); });
    connect(ColLeftListView, &QListWidget::itemDoubleClicked, this, [this] { ItemLeftDbClick(); });
    connect(ColRightListView, &QListWidget::itemDoubleClicked, this, [this] { ItemRightClick(); });
    connect(ColLeftListView, &QListWidget::itemSelectionChanged, this, [this] { ColLeftListViewSelectItem(); });
    connect(ColRightListView, &QListWidget::itemSelectionChanged, this, [this] { ColRightListViewSelectItem(); });
    // Focus events reach the lists themselves but mouse events reach the viewport, so the right
    // list is watched at both.
    ColLeftListView->installEventFilter(this);
    ColRightListView->installEventFilter(this);
    ColRightListView->viewport()->installEventFilter(this);
}

// The item has no owner until a list's addItem takes it. ItemRowHeight must be set before the
// call, as the size hint copies it.
QListWidgetItem* TCustomSetDlg::NewEntry(const QString& caption)
{
    auto* item = new QListWidgetItem(caption);
    item->setSizeHint(QSize(0, ItemRowHeight));
    return item;
}

void TCustomSetDlg::FillColumnLists(int mode, const QStringList& shown)
{
    ColumnPanel->show();
    // Blocked signals keep the selection handlers from running while the lists are rebuilt, so
    // both buttons are set by hand at the end.
    const QSignalBlocker quietRight(ColRightListView);
    const QSignalBlocker quietLeft(ColLeftListView);
    ColRightListView->clear();
    ItemRowHeight = 17;
    // The clear above deleted the right list's items, so a pointer kept from an earlier drag would
    // dangle.
    DraggedColumnItem = nullptr;
    for (const QString& caption : shown)
        ColRightListView->addItem(NewEntry(caption));
    ColLeftListView->clear();
    for (int i = 0; i < HistoryColumnCount; ++i) {
        const QString caption = ColumnCaption(mode, i);
        // An empty caption marks a column that this mode does not offer. The rest go left in
        // column order unless they are already shown.
        if (!caption.isEmpty() && !shown.contains(caption))
            ColLeftListView->addItem(NewEntry(caption));
    }
    AddButton->setEnabled(false);
    DelButton->setEnabled(false);
}

QStringList TCustomSetDlg::Captions(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList TCustomSetDlg::ShownCaptions() const
{
    return Captions(ColRightListView);
}

void TCustomSetDlg::MoveSelected(QListWidget* from, QListWidget* to)
{
    const QSignalBlocker quietFrom(from);
    const QSignalBlocker quietTo(to);
    // The index stays put after a take because the next entry slides into its place. With entries
    // 0 and 1 selected, the second is found at 0 once the first is gone.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* item = from->takeItem(i);
            item->setSelected(false);
            to->addItem(item);
            // The item may now be in the other list, where its row would mean nothing to a drop.
            if (item == DraggedColumnItem)
                DraggedColumnItem = nullptr;
        } else {
            ++i;
        }
    }
}

// Added columns go to the end of the right list, and so come last in the display order.
void TCustomSetDlg::AddButtonClick()
{
    MoveSelected(ColLeftListView, ColRightListView);
    OKBtn->setFocus();
    AddButton->setEnabled(false);
}

void TCustomSetDlg::ItemLeftDbClick()
{
    if (!ColLeftListView->selectedItems().isEmpty())
        AddButtonClick();
}

namespace {

void refuseEmptyList(QWidget* owner)
{
    dialogs::message(owner, QStringLiteral("证件信息选项不能为空!"), QStringLiteral("提示"), dialogs::Icon::Information);
}

} // namespace

void TCustomSetDlg::DelButtonClick()
{
    if (ColRightListView->count() == 1) {
        refuseEmptyList(this);
        return;
    }
    // With nothing selected the current entry is taken instead. Selecting it may run the selection
    // handler, which enables DelButton; the last line turns it off again.
    if (ColRightListView->selectedItems().isEmpty() && ColRightListView->currentItem())
        ColRightListView->currentItem()->setSelected(true);
    MoveSelected(ColRightListView, ColLeftListView);
    OKBtn->setFocus();
    DelButton->setEnabled(false);
}

void TCustomSetDlg::ItemRightClick()
{
    if (ColRightListView->selectedItems().isEmpty())
        return;
    if (ColRightListView->count() == 1) {
        refuseEmptyList(this);
        ColRightListView->clearSelection();
    } else {
        MoveSelected(ColRightListView, ColLeftListView);
        // The list keeps one selection: the last entry stays selected.
        if (ColRightListView->count() > 0)
            ColRightListView->setCurrentRow(ColRightListView->count() - 1);
    }
    OKBtn->setFocus();
    // This comes last because setCurrentRow above can enable the button through the selection
    // handler.
    DelButton->setEnabled(false);
}

void TCustomSetDlg::ColLeftListViewSelectItem()
{
    if (!ColLeftListView->selectedItems().isEmpty()) {
        AddButton->setEnabled(true);
        DelButton->setEnabled(false);
        // Clearing the other selection must not call that list's handler, so its button has
        // already been set here.
        const QSignalBlocker quiet(ColRightListView);
        ColRightListView->clearSelection();
    } else {
        AddButton->setEnabled(false);
    }
}

void TCustomSetDlg::ColRightListViewSelectItem()
{
    if (!ColRightListView->selectedItems().isEmpty()) {
        AddButton->setEnabled(false);
        DelButton->setEnabled(true);
        const QSignalBlocker quiet(ColLeftListView);
        ColLeftListView->clearSelection();
    } else {
        DelButton->setEnabled(false);
    }
    ColRightListView->viewport()->update();
}

void TCustomSetDlg::ItemMouseDown(const QPoint& pos)
{
    if (ColRightListView->count() < 2)
        return;
    DraggedColumnItem = nullptr;
    for (int i = 0; i < ColRightListView->count(); ++i) {
        QListWidgetItem* item = ColRightListView->item(i);
        const int top = ColRightListView->visualItemRect(item).top();
        // The caption's width at 11 pixels for each two-byte character.
        const int textWidth = 11 * int(gbk::byteLength(item->text()) / 2);
        // Rows are tested strictly inside their edges. For a row with top 17 and height 17, y from
        // 18 to 33 counts, except 31. A caption of four ideographs is 8 bytes, so x must be below
        // 44.
        if (pos.y() > top && pos.y() < top + ItemRowHeight && pos.x() < textWidth && pos.y() != top + 14) {
            DraggedColumnItem = item;
            return;
        }
    }
}

// Shifts the texts one by one, starting at the dragged item, whose own text is overwritten first
// and is therefore saved. With A B C D, dragging A to row 2 gives B C A D, and dragging D to row 1
// gives A D B C.
void TCustomSetDlg::ItemDragDrop(int targetRow)
{
    if (!DraggedColumnItem || targetRow < 0 || targetRow >= ColRightListView->count())
        return;
    const int from = ColRightListView->row(DraggedColumnItem);
    // The row is -1 when the item is not in this list.
    if (from < 0 || from == targetRow)
        return;
    const QString dragged = DraggedColumnItem->text();
    if (targetRow < from)
        for (int i = from; i > targetRow; --i)
            ColRightListView->item(i)->setText(ColRightListView->item(i - 1)->text());
    else
        for (int i = from; i < targetRow; ++i)
            ColRightListView->item(i)->setText(ColRightListView->item(i + 1)->text());
    ColRightListView->item(targetRow)->setText(dragged);
    ColRightListView->viewport()->update();
}

bool TCustomSetDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A list's button stays usable only when the focus goes to it.
        QWidget* next = QApplication::focusWidget();
        if (watched == ColLeftListView && next != AddButton)
            AddButton->setEnabled(false);
        if (watched == ColRightListView && next != DelButton)
            DelButton->setEnabled(false);
    }
    // Stays null for other widgets and for events that are not mouse events, which then go
    // straight to the base class.
    auto* mouse = watched == ColRightListView->viewport() ? dynamic_cast<QMouseEvent*>(event) : nullptr;
    if (mouse) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                ItemMouseDown(mouse->position().toPoint());
                pressAt_ = mouse->position().toPoint();
                dragging_ = false;
            }
            // The press is passed on, so the list still selects the entry under it.
            break;
        case QEvent::MouseMove:
            // A small tremor of the hand stays a click. Once the distance is reached, dragging_
            // holds until the release, even if the pointer comes back.
            if (DraggedColumnItem && (mouse->buttons() & Qt::LeftButton) &&
                (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
                dragging_ = true;
                return true; // no rubber-band selection while a column is dragged
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragging_ && mouse->button() == Qt::LeftButton) {
                dragging_ = false;
                // Released over no entry, the drag ends without a change.
                if (QListWidgetItem* target = ColRightListView->itemAt(mouse->position().toPoint()))
                    ItemDragDrop(ColRightListView->row(target));
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
