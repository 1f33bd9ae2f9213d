#pragma once
// The column chooser of the history list: the columns not shown on the
// left, the shown ones in display order on the right. It edits captions
// only; the history window turns them back into its column map.
#include "ui_CustomSetDlg.h"

#include <QDialog>
#include <QStringList>

class QListWidgetItem;

class TCustomSetDlg : public QDialog, public Ui::TCustomSetDlg {
    Q_OBJECT
public:
    explicit TCustomSetDlg(QWidget* parent = nullptr);

    // Both lists from the list mode and the captions shown now.
    void FillColumnLists(int mode, const QStringList& shown);
    // The shown captions, top to bottom.
    QStringList ShownCaptions() const;
    static QStringList Captions(const QListWidget* list);

    void AddButtonClick();
    void DelButtonClick();
    void ItemLeftDbClick();
    void ItemRightClick();
    void ColLeftListViewSelectItem();
    void ColRightListViewSelectItem();
    // A left-button press in the shown list at a point of its viewport:
    // a press on a caption's text starts a drag of that entry.
    void ItemMouseDown(const QPoint& pos);
    // The drag ends on the entry at that row: the dragged caption takes its
    // place and those between shift by one.
    void ItemDragDrop(int targetRow);

    int ItemRowHeight = 17;
    QListWidgetItem* DraggedColumnItem = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveSelected(QListWidget* from, QListWidget* to);
    QListWidgetItem* NewEntry(const QString& caption);
    QPoint pressAt_;
    bool dragging_ = false;
};
