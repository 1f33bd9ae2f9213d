/*
 * Edits one custom typing sequence: its name, hot key, formats and steps. The left list offers
 * steps and the right list holds the sequence; the handlers act on the selected item and leave
 * list changes and button states to shared step-list functions. Custom steps are entered through
 * the shared CustInputForm. The caller fills the controls and sets SequenceNumber before showing
 * the dialog, and stores the result itself. OK closes only after FormCloseQuery has compared the
 * hot key with the codes in SetDlg.
 */
#include "Recordform.h"

#include "Custinputform.h"
#include "Setdlg.h"
#include "Steplists.h"
#include "Users.h"

#include "dialogs.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "typing/Hookkeys.h"

namespace {

const QString Hint = QStringLiteral("提示");
// Compared with item texts to recognise the left list's custom entry, so it must equal that item's
// text exactly.
const QString CustomItem = QStringLiteral("<自定义>");
// The longest name of a sequence, in GBK bytes.
constexpr int SequenceNameBytes = 20;

} // namespace

TRecordForm::TRecordForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    // The boxes are filled before anything selects in them; item 0 in both means no hot key.
    NameCbb1->addItems(ModifierBoxItems());
    NameCbb2->addItems(KeyBoxItems());
    NameCbb1->setCurrentIndex(0);
    NameCbb2->setCurrentIndex(0);
    LimitToGbkBytes(CNameEdit, SequenceNameBytes);
    for (QListWidget* list : {LeftAutoRecordListView, RightAutoRecordListView}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // Keeps Enter in a field from making either button the dialog's automatic default.
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);

    // Wraps a member function as a slot that runs under RunGuarded. The signals' arguments are
    // dropped, as the handlers read the selection themselves.
    const auto guarded = [this](void (TRecordForm::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(LeftAutoRecordListView, &QListWidget::itemSelectionChanged, this,
            guarded(&TRecordForm::LeftAutoRecordListViewSelectItem));
    connect(RightAutoRecordListView, &QListWidget::itemSelectionChanged, this,
            guarded(&TRecordForm::RightAutoRecordListViewSelectItem));
    connect(LeftAutoRecordListView, &QListWidget::itemDoubleClicked, this,
            guarded(&TRecordForm::LeftAutoRecordListViewDblClick));
    connect(RightAutoRecordListView, &QListWidget::itemDoubleClicked, this,
            guarded(&TRecordForm::RightAutoRecordListViewDblClick));
    OnFocusIn(LeftAutoRecordListView, [this] { LeftAutoRecordListViewEnter(); });
    OnFocusIn(RightAutoRecordListView, [this] { RightAutoRecordListViewEnter(); });
    connect(AutoAddButton, &QPushButton::clicked, this, guarded(&TRecordForm::AutoAddButtonClick));
    connect(AutoDelButton, &QPushButton::clicked, this, guarded(&TRecordForm::AutoDelButtonClick));
    connect(MoveUpButton, &QPushButton::clicked, this, guarded(&TRecordForm::MoveUpButtonClick));
    connect(MoveDownButton, &QPushButton::clicked, this, guarded(&TRecordForm::MoveDownButtonClick));
    connect(EditButton, &QPushButton::clicked, this, guarded(&TRecordForm::EditButtonClick));
    connect(OKBtn, &QPushButton::clicked, this, guarded(&TRecordForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Moving the focus to any of these fields disables the list buttons.
    for (QWidget* w : {static_cast<QWidget*>(CNameEdit), static_cast<QWidget*>(NameCbb1),
                       static_cast<QWidget*>(NameCbb2), static_cast<QWidget*>(NameFormatComboBox),
                       static_cast<QWidget*>(SexFormatComboBox), static_cast<QWidget*>(NationalityFormatComboBox),
                       static_cast<QWidget*>(DateFormatComboBox), static_cast<QWidget*>(ExpireFormatComboBox),
                       static_cast<QWidget*>(ExpireEndComboBox), static_cast<QWidget*>(AddressComboBox),
                       static_cast<QWidget*>(CodeComboBox), static_cast<QWidget*>(AgencyComboBox),
                       static_cast<QWidget*>(NewAddCheckBox)})
        OnFocusIn(w, [this] { InputControlEnter(); });
}

StepListControls TRecordForm::lists() const
{
    return {LeftAutoRecordListView, RightAutoRecordListView, AutoAddButton, AutoDelButton, MoveUpButton,
            MoveDownButton, EditButton};
}

// Packs both choices into one number: modifier item 2 and key item 5 give 517. Codes stay distinct
// as long as the key index is below 256. FormCloseQuery uses the same formula for the other rows,
// so the two must change together.
int TRecordForm::HotKeyCode() const
{
    return NameCbb1->currentIndex() * 256 + NameCbb2->currentIndex();
}

void TRecordForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

// Runs on every show and derives each left item's kind from its text.
void TRecordForm::FormShow()
{
    CNameEdit->setFocus();
    for (int i = 0; i < LeftAutoRecordListView->count(); ++i) {
        QListWidgetItem* item = LeftAutoRecordListView->item(i);
        SetStepKind(item, item->text() == CustomItem ? CustomStep : StandardStep);
    }
}

void TRecordForm::LeftAutoRecordListViewSelectItem() { LeftSelectionChanged(lists()); }

void TRecordForm::RightAutoRecordListViewSelectItem() { RightSelectionChanged(lists()); }

void TRecordForm::LeftAutoRecordListViewEnter() { ListEntered(LeftAutoRecordListView); }

void TRecordForm::RightAutoRecordListViewEnter() { ListEntered(RightAutoRecordListView); }

void TRecordForm::InputControlEnter() { DisableListButtons(lists()); }

// A standard step is appended at once, while the custom entry first asks for its content.
void TRecordForm::AddSelectedLeftItem()
{
    const QListWidgetItem* item = SelectedItem(LeftAutoRecordListView);
    if (!item)
        return;
    if (item->text() != CustomItem) {
        AppendStep(RightAutoRecordListView, item->text(), StandardStep);
        return;
    }
    // Has to be set before exec, because the same dialog also serves EditButtonClick.
    CustInputForm->EditMode = false;
    if (CustInputForm->exec() != QDialog::Accepted)
        return;
    // A pause is taken once the dialog is accepted; a text must also not be empty or 0, otherwise
    // nothing is added.
    if (CustInputForm->DelayRadioButton->isChecked() || IsAcceptedCustomText(CustInputForm->CustomEdit->text()))
        AppendStep(RightAutoRecordListView, CustInputForm->StepCaption(), CustomStep);
    RightAutoRecordListView->clearSelection();
}

void TRecordForm::LeftAutoRecordListViewDblClick() { AddSelectedLeftItem(); }

// Unlike a double click, the button selects the same left row again and returns the focus there,
// so the step can be added repeatedly. Without a selection nothing is added and row 0 is selected.
void TRecordForm::AutoAddButtonClick()
{
    const QListWidgetItem* item = SelectedItem(LeftAutoRecordListView);
    const int row = item ? LeftAutoRecordListView->row(item) : 0;
    AddSelectedLeftItem();
    SelectAndFocus(LeftAutoRecordListView, row);
    LeftAutoRecordListView->setFocus();
}

void TRecordForm::RightAutoRecordListViewDblClick() { RemoveSelectedStep(RightAutoRecordListView); }

void TRecordForm::AutoDelButtonClick()
{
    // The click moved the focus to the button, so it goes back to the list before the step is
    // removed.
    RightAutoRecordListView->setFocus();
    RemoveSelectedStep(RightAutoRecordListView);
}

// direction is -1 for up and +1 for down. When the step cannot move, endMessage is shown and the
// same step is selected again.
void TRecordForm::MoveStep(int direction, const QString& endMessage)
{
    QListWidgetItem* item = SelectedItem(RightAutoRecordListView);
    if (!item)
        return;
    if (!MoveSelectedStep(RightAutoRecordListView, direction)) {
        dialogs::message(this, endMessage, Hint, dialogs::Icon::Information);
        SelectAndFocus(RightAutoRecordListView, RightAutoRecordListView->row(item));
        return;
    }
    RightAutoRecordListView->setFocus();
}

void TRecordForm::MoveUpButtonClick() { MoveStep(-1, QStringLiteral("已到达列表顶端!")); }

void TRecordForm::MoveDownButtonClick() { MoveStep(+1, QStringLiteral("已到达列表底端!")); }

// Only custom steps can be edited; a standard step's caption stands for a fixed token.
void TRecordForm::EditButtonClick()
{
    QListWidgetItem* item = SelectedItem(RightAutoRecordListView);
    if (!item || StepKindOf(item) != CustomStep)
        return;
    // Tells the shared dialog that an existing step is being changed.
    CustInputForm->EditMode = true;
    // Cancel or a refused text leaves the step as it was. Otherwise only its text changes, so its
    // place and kind remain.
    if (CustInputForm->exec() == QDialog::Accepted
        && (CustInputForm->DelayRadioButton->isChecked() || IsAcceptedCustomText(CustInputForm->CustomEdit->text())))
        item->setText(CustInputForm->StepCaption());
    RightAutoRecordListView->setFocus();
}

// A refused hot key keeps the dialog open with the input intact. Cancel is connected straight to
// reject and skips this check.
void TRecordForm::OKBtnClick()
{
    if (FormCloseQuery())
        accept();
}

bool TRecordForm::FormCloseQuery()
{
    // The boxes of the settings page may have changed since their codes were last taken, so the
    // codes are refreshed before comparing.
    const auto rows = SetDlg->HotKeyRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        SetDlg->HotKeyCodes[i] = rows[i].modifier->currentIndex() * 256 + rows[i].keyBox->currentIndex();
    const int code = HotKeyCode();
    // Both boxes at item 0: a sequence needs a hot key. Past this point code is not 0, so entries
    // without a hot key cannot clash.
    if (code == 0) {
        dialogs::message(this, QStringLiteral("请设置录入快捷键!"), Hint, dialogs::Icon::Information);
        return false;
    }
    bool clash = false;
    for (std::size_t i = 0; i < SetDlg->HotKeyCodes.size(); ++i) {
        // The slot's own entry is passed over, or an unchanged hot key would clash with itself:
        // sequence 3 skips index 13.
        if (int(i) == 10 + SequenceNumber || SetDlg->HotKeyCodes[i] != code)
            continue;
        dialogs::message(this, QStringLiteral("录入快捷键和其它快捷键重复，请重新设置!"), Hint, dialogs::Icon::Information);
        clash = true;
    }
    return !clash;
}
