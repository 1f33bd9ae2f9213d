// The step lists of the automatic-typing page and the edit buttons of the
// custom slots.
#include "Setdlg.h"
#include "Steplists.h"

#include "reading/Handlerguard.h"

namespace {

// The edit button is left out and stays nullptr, which the shared helpers test for before they
// touch it.
StepListControls pageLists(TSetDlg& d)
{
    return {d.LeftAutoRecordListView, d.RightAutoRecordListView, d.AutoAddButton, d.AutoDelButton, d.MoveUpButton,
            d.MoveDownButton};
}

} // namespace

void TSetDlg::ConnectStepPage()
{
    // Turns a member handler into a slot without arguments. Qt drops the arguments a slot does not
    // take, so one form serves itemDoubleClicked, which carries an item, and clicked, which
    // carries a flag. The handler runs inside RunGuarded.
    const auto guarded = [this](void (TSetDlg::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    for (QListWidget* list : {LeftAutoRecordListView, RightAutoRecordListView}) {
        // SelectedItem takes the first selected item, which is the whole selection only in this
        // mode. In-place editing is off because a double click adds or removes a step.
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    connect(LeftAutoRecordListView, &QListWidget::itemSelectionChanged, this,
            guarded(&TSetDlg::LeftAutoRecordListViewSelectItem));
    connect(RightAutoRecordListView, &QListWidget::itemSelectionChanged, this,
            guarded(&TSetDlg::RightAutoRecordListViewSelectItem));
    connect(LeftAutoRecordListView, &QListWidget::itemDoubleClicked, this,
            guarded(&TSetDlg::LeftAutoRecordListViewDblClick));
    connect(RightAutoRecordListView, &QListWidget::itemDoubleClicked, this,
            guarded(&TSetDlg::RightAutoRecordListViewDblClick));
    // OnFocusIn already runs its action through RunGuarded, so these lambdas need no wrapper of
    // their own.
    OnFocusIn(LeftAutoRecordListView, [this] { LeftAutoRecordListViewEnter(); });
    OnFocusIn(RightAutoRecordListView, [this] { RightAutoRecordListViewEnter(); });
    connect(AutoAddButton, &QPushButton::clicked, this, guarded(&TSetDlg::AutoAddButtonClick));
    connect(AutoDelButton, &QPushButton::clicked, this, guarded(&TSetDlg::AutoDelButtonClick));
    connect(MoveUpButton, &QPushButton::clicked, this, guarded(&TSetDlg::MoveUpButtonClick));
    connect(MoveDownButton, &QPushButton::clicked, this, guarded(&TSetDlg::MoveDownButtonClick));
    // The casts give the braced list one element type, without which the loop would not compile.
    // Focus on any of these boxes leads to the same handler, which turns the list buttons off.
    for (QWidget* w : {static_cast<QWidget*>(DateFormatComboBox), static_cast<QWidget*>(ExpireFormatComboBox),
                       static_cast<QWidget*>(SexFormatComboBox), static_cast<QWidget*>(NationalityFormatComboBox),
                       static_cast<QWidget*>(NameFormatComboBox), static_cast<QWidget*>(ExpireEndComboBox),
                       static_cast<QWidget*>(AddressComboBox), static_cast<QWidget*>(CodeComboBox),
                       static_cast<QWidget*>(AgencyComboBox), static_cast<QWidget*>(NewAddCheckBox),
                       static_cast<QWidget*>(ComboBox7), static_cast<QWidget*>(ComboBox8),
                       static_cast<QWidget*>(ComboBox9), static_cast<QWidget*>(CheckBox9)})
        OnFocusIn(w, [this] { DateFormatComboBoxEnter(); });
    // The slot number is captured by value, so each button keeps its own number from 1 to 8 after
    // the loop has moved on.
    for (int slot = 1; slot <= 8; ++slot)
        connect(SlotEditButton(slot), &QPushButton::clicked, this,
                [this, slot] { RunGuarded(this, [this, slot] { RzBitBtnClick(slot); }); });
    connect(ExportBtn, &QPushButton::clicked, this, guarded(&TSetDlg::ExportBtnClick));
    connect(ImportBtn, &QPushButton::clicked, this, guarded(&TSetDlg::ImportBtnClick));
}

void TSetDlg::LeftAutoRecordListViewSelectItem() { LeftSelectionChanged(pageLists(*this)); }

void TSetDlg::RightAutoRecordListViewSelectItem() { RightSelectionChanged(pageLists(*this)); }

void TSetDlg::LeftAutoRecordListViewEnter() { ListEntered(LeftAutoRecordListView); }

void TSetDlg::RightAutoRecordListViewEnter() { ListEntered(RightAutoRecordListView); }

// There is no check for a step already chosen: the same step can be added several times, for
// instance a Tab between fields.
void TSetDlg::LeftAutoRecordListViewDblClick()
{
    if (QListWidgetItem* item = SelectedItem(LeftAutoRecordListView))
        AppendStep(RightAutoRecordListView, item->text(), StandardStep);
}

void TSetDlg::AutoAddButtonClick()
{
    QListWidgetItem* item = SelectedItem(LeftAutoRecordListView);
    if (item)
        AppendStep(RightAutoRecordListView, item->text(), StandardStep);
    // The same row is selected again, so repeated clicks add the same step again. With nothing
    // selected, the click adds nothing and selects row 0 for the next one.
    SelectAndFocus(LeftAutoRecordListView, item ? LeftAutoRecordListView->row(item) : 0);
    // The click may have taken the focus to the button. Going back to the list runs ListEntered,
    // which selects the current item again and so sets the buttons anew.
    LeftAutoRecordListView->setFocus();
}

void TSetDlg::RightAutoRecordListViewDblClick()
{
    RemoveSelectedStep(RightAutoRecordListView);
}

void TSetDlg::AutoDelButtonClick()
{
    QListWidget* right = RightAutoRecordListView;
    // Falls back on the current item when the selection is gone, so the button still has a step to
    // delete.
    if (!SelectedItem(right) && right->currentItem())
        right->currentItem()->setSelected(true);
    if (QListWidgetItem* item = SelectedItem(right))
        DeleteStep(right, item);
    OKBtn->setFocus();
    // DeleteStep has already led to this state through the selection signal. The loop covers the
    // case where the right list had no item to delete and no signal came.
    for (QPushButton* b : {AutoDelButton, MoveUpButton, MoveDownButton})
        b->setEnabled(false);
}

void TSetDlg::MoveUpButtonClick()
{
    // The result is not needed: at either end of the list nothing moves and the selection stays.
    // The focus returns to the list in both cases.
    MoveSelectedStep(RightAutoRecordListView, -1);
    RightAutoRecordListView->setFocus();
}

void TSetDlg::MoveDownButtonClick()
{
    MoveSelectedStep(RightAutoRecordListView, +1);
    RightAutoRecordListView->setFocus();
}

// The selections are left alone. Entering a list again selects its current item anew, and the
// selection handler then restores the buttons.
void TSetDlg::DateFormatComboBoxEnter()
{
    for (QPushButton* b : {AutoAddButton, AutoDelButton, MoveUpButton, MoveDownButton})
        b->setEnabled(false);
}
