/*
 * Runs the interactive side of the settings dialog. The constructor fills the hot-key boxes,
 * connects the controls to their handlers and only then loads the stored values, so handlers are
 * in place when loading changes a control. From then on the handlers mostly enable or disable
 * dependent controls, filter typing in the two number fields and put checked paths into the path
 * fields. OK first fills empty number fields, then runs the close checks, which also refresh the
 * hot-key codes, and accepts only if they pass. Deleting a user takes effect in the database at
 * once, not on OK.
 */
#include "Setdlg.h"

#include "Numberfield.h"
#include "Userform.h"
#include "Users.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "narvox.h"
#include "osversion.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Handlerguard.h"
#include "reading/Jpegexport.h"
#include "reading/Placement.h"
#include "typing/Hookkeys.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QShowEvent>
#include <QKeyEvent>
#include <QThread>

namespace {

const QString Hint = QStringLiteral("提示");
const QString Warning = QStringLiteral("警告");
const QString Error = QStringLiteral("错误");
const QString NeedOneUser = QStringLiteral("开启用户登录需要至少要有一个用户！");
// Every reader of a setting sees at most this many bytes of a value.
constexpr int SettingValueBytes = 199;
// The photo file chooser's own limit on a path, in characters.
constexpr int PhotoPathCharacters = 212;

} // namespace

TSetDlg::TSetDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Freezes the size that setupUi gave the form, so this has to come after it.
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CentreOnScreen(this);

    // Each row gets the same two item lists. The box indexes, not the texts, make up a hot-key
    // code, and index 0 of the key box counts as no key, so the order of the items matters.
    for (const HotKeyRow& row : HotKeyRows()) {
        row.modifier->addItems(ModifierBoxItems());
        row.keyBox->addItems(KeyBoxItems());
        row.modifier->setCurrentIndex(0);
        row.keyBox->setCurrentIndex(0);
    }
    UserListView->setViewMode(QListView::ListMode);
    // Radio buttons choose among all the radio buttons below their parent:
    // the photo naming choice lies inside the saving group, so each pair is
    // a choice of its own.
    for (auto [first, second] : {std::pair{HandSaveRadio, AutoSaveRadio}, std::pair{RadioButton8, RadioButton9}}) {
        auto* choice = new QButtonGroup(this);
        choice->addButton(first);
        choice->addButton(second);
    }

    // Turns a handler without arguments into a slot run through RunGuarded. The lambda takes no
    // parameters, so Qt drops the page index, checked state or slider value that the signal
    // carries, and the handlers read the control instead.
    const auto guarded = [this](void (TSetDlg::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(RzPageControl1, &QTabWidget::currentChanged, this, guarded(&TSetDlg::RzPageControl1Change));
    // When a choice moves within a pair, toggled fires for both buttons. Only the one that turns
    // on may act; otherwise the button turning off would run its handler too and could undo the
    // other's work.
    connect(AutoSaveRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { AutoSaveRadioClick(); });
    });
    connect(HandSaveRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { HandSaveRadioClick(); });
    });
    connect(IDCheckBox, &QCheckBox::toggled, this, guarded(&TSetDlg::IDCheckBoxClick));
    connect(PhotoCheckBox, &QCheckBox::toggled, this, guarded(&TSetDlg::PhotoCheckBoxClick));
    connect(RadioButton8, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { RadioButton8Click(); });
    });
    connect(RadioButton9, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { RadioButton9Click(); });
    });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { RadioButton3Click(); });
    });
    connect(CompressQualityTrackBar, &QSlider::valueChanged, this, guarded(&TSetDlg::CompressQualityTrackBarChange));
    connect(DirectoryButton, &QPushButton::clicked, this, guarded(&TSetDlg::DirectoryButtonClick));
    connect(PhotoDirectoryButton, &QPushButton::clicked, this, guarded(&TSetDlg::PhotoDirectoryButtonClick));
    connect(PhotoDirectorySNButton, &QPushButton::clicked, this, guarded(&TSetDlg::PhotoDirectorySNButtonClick));
    connect(AutoRecordCheckBox, &QCheckBox::toggled, this, guarded(&TSetDlg::AutoRecordCheckBoxClick));
    // The slot number is captured by value, because the loop variable is gone by the time a switch
    // is toggled.
    for (int slot = 1; slot <= 8; ++slot)
        connect(SlotSwitch(slot), &QCheckBox::toggled, this,
                [this, slot] { RunGuarded(this, [this, slot] { SlotSwitchClick(slot); }); });
    ConnectStepPage();
    connect(LoginCheckBox, &QCheckBox::toggled, this, guarded(&TSetDlg::LoginCheckBoxClick));
    connect(AddUserButton, &QPushButton::clicked, this, guarded(&TSetDlg::AddUserButtonClick));
    connect(DelUserButton, &QPushButton::clicked, this, guarded(&TSetDlg::DelUserButtonClick));
    connect(ModifyPWButton, &QPushButton::clicked, this, guarded(&TSetDlg::ModifyPWButtonClick));
    connect(OKBtn, &QPushButton::clicked, this, guarded(&TSetDlg::OKBtnClick));
    // Cancel skips the close checks, so half-finished input never keeps the dialog open. The
    // caller reloads the controls afterwards.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The spin buttons count in their fields, as the fields' own arrows.
    for (const auto& field : {std::pair{IntervalEdit, UpDown1}, std::pair{CleanEdit, UpDown2}}) {
        // Named copies: a lambda cannot capture a structured binding under clang 14.
        QLineEdit* const edit = field.first;
        QScrollBar* const spin = field.second;
        // setText emits textChanged but not textEdited, so a step of the spin button does not come
        // back through the connection below.
        connect(spin, &QScrollBar::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
        connect(edit, &QLineEdit::textEdited, spin, [spin](const QString& t) {
            // Without the blocker the spin button would rewrite the field while the user types.
            // Deleting the 5 of a lone "5" leaves an empty text, toInt gives 0, and the value
            // change would put "0" into the field at once.
            const QSignalBlocker block(spin);
            spin->setValue(t.toInt());
        });
        edit->installEventFilter(this);
        // The context menu offers Paste, which would get round the key filter just as the shortcut
        // would.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // Comes last because loading needs the filled boxes and the connected handlers.
    RunGuarded(this, [this] { FormCreate(); });
}

// The position of a row is its index in HotKeyCodes: FormCloseQuery stores row 0, NAME, at code 0
// and row 10, PHOTO, at code 10, with the custom slots following from 11. Adding or moving a row
// therefore shifts codes and means changing the array sizes in the header as well.
std::array<TSetDlg::HotKeyRow, 11> TSetDlg::HotKeyRows() const
{
    return {{
        {"NAME", NameCbb1, NameCbb2},
        {"SEX", SexCbb1, SexCbb2},
        {"NATIONALITY", NationalityCbb1, NationalityCbb2},
        {"BIRTHDAY", BirthdayCbb1, BirthdayCbb2},
        {"ADDRESS", AddressCbb1, AddressCbb2},
        {"IDCODE", CodeCbb1, CodeCbb2},
        {"AGENCY", AgencyCbb1, AgencyCbb2},
        {"EXPIRE", ExpireCbb1, ExpireCbb2},
        {"EXPIREBEGIN", ExpirebeginCbb1, ExpirebeginCbb2},
        {"EXPIREEND", ExpireendCbb1, ExpireendCbb2},
        {"PHOTO", PhotoCbb1, PhotoCbb2},
    }};
}

// Slots count from 1 while the array counts from 0, so slot 8 is switches[7]. The number is not
// checked; callers must pass 1 to 8. The two lookups below follow the same rule and must list
// their controls in the same slot order.
QCheckBox* TSetDlg::SlotSwitch(int slot) const
{
    QCheckBox* const switches[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8};
    return switches[slot - 1];
}

QLabel* TSetDlg::SlotKeyLabel(int slot) const
{
    QLabel* const labels[] = {Label56, Label58, Label60, Label62, Label64, Label66, Label68, Label70};
    return labels[slot - 1];
}

QPushButton* TSetDlg::SlotEditButton(int slot) const
{
    QPushButton* const buttons[] = {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5, RzBitBtn6, RzBitBtn7, RzBitBtn8};
    return buttons[slot - 1];
}

// Decides which pages the system gets, then loads the values. NT shows the typing and custom slot
// pages and Windows9x hides them; on any other platform their visibility stays as the form set it.
// The pages are looked up by widget, so reordering the tabs does no harm here.
void TSetDlg::FormCreate()
{
    const auto os = systemlayer::osVersion();
    const int typing = RzPageControl1->indexOf(TabSheet6);
    const int slotPage = RzPageControl1->indexOf(TabSheet4);
    if (os.platform == systemlayer::OsPlatform::NT || os.platform == systemlayer::OsPlatform::Windows9x) {
        const bool show = os.platform == systemlayer::OsPlatform::NT;
        RzPageControl1->setTabVisible(typing, show);
        RzPageControl1->setTabVisible(slotPage, show);
    }
    LoadSettings();
}

void TSetDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

// currentChanged fires only when the page changes, so the heading has to be set on showing too, or
// it would not match the page the dialog opens on.
void TSetDlg::FormShow()
{
    Label4->setText(RzPageControl1->tabText(RzPageControl1->currentIndex()));
}

void TSetDlg::RzPageControl1Change()
{
    Label4->setText(RzPageControl1->tabText(RzPageControl1->currentIndex()));
}

// Saving at intervals needs the interval, so its field, spin button and labels become usable.
// HandSaveRadioClick locks the same four, and the two lists must stay alike.
void TSetDlg::AutoSaveRadioClick()
{
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(IntervalEdit), static_cast<QWidget*>(Label6),
                       static_cast<QWidget*>(UpDown1)})
        w->setEnabled(true);
}

void TSetDlg::HandSaveRadioClick()
{
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(IntervalEdit), static_cast<QWidget*>(Label6),
                       static_cast<QWidget*>(UpDown1)})
        w->setEnabled(false);
}

// Decides whether a typed character may reach a number field; true lets it through. CheckNumberKey
// judges it against the text, the selection it would replace and the cursor, with the spin
// button's maximum as the limit. That maximum also fills the %1 of the message, so the limit is
// set in one place only.
bool TSetDlg::NumberFieldKeyPress(QLineEdit* edit, QScrollBar* spin, QChar key, const QString& unitMessage)
{
    // selectionStart is -1 when nothing is selected, so an empty selection is passed as start 0
    // and length 0.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : 0;
    const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    switch (CheckNumberKey(edit->text(), start, length, edit->cursorPosition(), key, spin->maximum())) {
    case NumberKey::Pass: return true;
    case NumberKey::Drop: return false;
    case NumberKey::TooLarge:
        dialogs::message(this, unitMessage.arg(spin->maximum()), Hint, dialogs::Icon::Information);
        return false;
    }
    return false;
}

bool TSetDlg::IntervalEditKeyPress(QChar key)
{
    return NumberFieldKeyPress(IntervalEdit, UpDown1, key, QStringLiteral("设定不能超过上限值%1分钟"));
}

bool TSetDlg::CleanEditKeyPress(QChar key)
{
    return NumberFieldKeyPress(CleanEdit, UpDown2, key, QStringLiteral("设定不能超过上限值%1秒"));
}

// Leaving the field empty or as "00" turns it into a plain "0", so a number is always shown. Other
// texts stay as typed.
void TSetDlg::IntervalEditExit()
{
    if (IntervalEdit->text().isEmpty() || IntervalEdit->text() == QLatin1String("00"))
        IntervalEdit->setText(QStringLiteral("0"));
}

void TSetDlg::CleanEditExit()
{
    if (CleanEdit->text().isEmpty())
        CleanEdit->setText(QStringLiteral("0"));
}

// Watches the two number fields. Returning true swallows a key before the field sees it;
// everything else goes on to the base class, including the focus loss, after the text has been
// tidied.
bool TSetDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == IntervalEdit || watched == CleanEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Pasting would pass round the character filter.
            if (key->matches(QKeySequence::Paste))
                return true;
            const QString text = key->text();
            // Arrow and function keys carry no text and skip the check, as does Delete, whose text
            // is 0x7f. Backspace does carry a character and is therefore judged by CheckNumberKey.
            if (text.size() == 1 && text[0] != u'\x7f') {
                // Starts as false, so a key whose check does not run to its end is dropped rather
                // than let through.
                bool pass = false;
                RunGuarded(this, [&] { pass = watched == IntervalEdit ? IntervalEditKeyPress(text[0]) : CleanEditKeyPress(text[0]); });
                if (!pass)
                    return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            RunGuarded(this, [&] { watched == IntervalEdit ? IntervalEditExit() : CleanEditExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSetDlg::IDCheckBoxClick()
{
    const bool on = IDCheckBox->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(DirectoryButton), static_cast<QWidget*>(DirectoryLabel),
                       static_cast<QWidget*>(DirectoryEdit), static_cast<QWidget*>(CompressQualityLabel),
                       static_cast<QWidget*>(CompressQualityTrackBar), static_cast<QWidget*>(CompressQualityEdit)})
        w->setEnabled(on);
}

// Shows the slider value as text, 80 as "80%". The field is for display only: saving takes the
// number from the slider.
void TSetDlg::CompressQualityTrackBarChange()
{
    CompressQualityEdit->setText(QString::number(CompressQualityTrackBar->value()) + u'%');
}

void TSetDlg::PhotoCheckBoxClick()
{
    const bool on = PhotoCheckBox->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(RadioButton8), static_cast<QWidget*>(PhotoDirectoryEdit),
                       static_cast<QWidget*>(PhotoDirectoryButton), static_cast<QWidget*>(RadioButton9),
                       static_cast<QWidget*>(PhotoDirectorySNEdit), static_cast<QWidget*>(PhotoDirectorySNButton)})
        w->setEnabled(on);
}

// This choice stores the photo under one full file path, so the file row opens and the folder row
// closes. RadioButton9Click does the reverse for the choice that takes only a folder.
void TSetDlg::RadioButton8Click()
{
    PhotoDirectoryEdit->setEnabled(true);
    PhotoDirectoryButton->setEnabled(true);
    PhotoDirectorySNEdit->setEnabled(false);
    PhotoDirectorySNButton->setEnabled(false);
}

void TSetDlg::RadioButton9Click()
{
    PhotoDirectoryEdit->setEnabled(false);
    PhotoDirectoryButton->setEnabled(false);
    PhotoDirectorySNEdit->setEnabled(true);
    PhotoDirectorySNButton->setEnabled(true);
}

// Lets the user pick a folder and puts it into the field only if it can be stored. Cancelling
// gives an empty folder and leaves the field alone, as does a refused path.
void TSetDlg::ChooseFolderInto(QLineEdit* edit)
{
    const QString current = TrimmedText(edit->text());
    // A field holding "0" counts as having no folder, like an empty one, so the chooser is not
    // asked to start in a folder of that name.
    const QString start = current.isEmpty() || current == QLatin1String("0") ? QString() : current;
    const QString folder = dialogs::service().chooseFolder(this, QStringLiteral("请选择JPG图片存储目录:"), start);
    if (folder.isEmpty())
        return;
    // Every reader of the setting sees 199 bytes; a longer path is refused,
    // not cut, and so is one the GBK settings file cannot hold.
    if (gbk::byteLength(folder) > SettingValueBytes) {
        dialogs::message(nullptr, QStringLiteral("路径过长!"), Warning, dialogs::Icon::Warning);
        return;
    }
    if (!FitsGbk(folder)) {
        dialogs::message(nullptr, QStringLiteral("路径不正确!"), Warning, dialogs::Icon::Warning);
        return;
    }
    edit->setText(folder);
}

void TSetDlg::DirectoryButtonClick() { ChooseFolderInto(DirectoryEdit); }

void TSetDlg::PhotoDirectorySNButtonClick() { ChooseFolderInto(PhotoDirectorySNEdit); }

// Like ChooseFolderInto, but for a full file name. The path has to meet both limits, characters
// and GBK bytes, and the field changes only after every check has passed.
void TSetDlg::PhotoDirectoryButtonClick()
{
    const QString path = dialogs::service().saveFile(this, QStringLiteral("保存照片文件"), PhotoDirectoryEdit->text(),
                                                     QStringLiteral("照片文件 (*.jpg)|*.jpg"));
    if (path.isEmpty())
        return;
    if (path.size() > PhotoPathCharacters || gbk::byteLength(path) > SettingValueBytes) {
        dialogs::message(nullptr, QStringLiteral("文件名过长!"), Warning, dialogs::Icon::Warning);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // Only the part of the file name before its first dot is searched: for "a>b.jpg" that is
    // "a>b", which is refused. The GBK check covers the whole path.
    if (name.section(u'.', 0, 0).contains(u'>') || !FitsGbk(path)) {
        dialogs::message(nullptr, QStringLiteral("文件名不正确!"), Warning, dialogs::Icon::Warning);
        return;
    }
    PhotoDirectoryEdit->setText(path);
}

// Without an open reader port nothing sounds. Otherwise the reader is called twice with a pause of
// 100 ms, which blocks the dialog meanwhile. Being tied to toggled, this also runs when code, not
// the user, turns the button on.
void TSetDlg::RadioButton3Click()
{
    if (ReaderPort == 0)
        return;
    HID_BeepLED(1, 1, 100);
    QThread::msleep(100);
    HID_BeepLED(1, 1, 100);
}

void TSetDlg::SetAutoRecordControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(LeftAutoRecordListView), static_cast<QWidget*>(RightAutoRecordListView),
                       static_cast<QWidget*>(DateFormatComboBox), static_cast<QWidget*>(ExpireFormatComboBox),
                       static_cast<QWidget*>(SexFormatComboBox), static_cast<QWidget*>(NationalityFormatComboBox),
                       static_cast<QWidget*>(NameFormatComboBox), static_cast<QWidget*>(ExpireEndComboBox),
                       static_cast<QWidget*>(AddressComboBox), static_cast<QWidget*>(CodeComboBox),
                       static_cast<QWidget*>(AgencyComboBox), static_cast<QWidget*>(NewAddCheckBox)})
        w->setEnabled(enabled);
}

// Switching on frees the lists and format boxes but leaves the four step buttons as they are.
// Switching off locks those too and clears both selections, so no step stays marked in a locked
// list.
void TSetDlg::AutoRecordCheckBoxClick()
{
    const bool on = AutoRecordCheckBox->isChecked();
    SetAutoRecordControlsEnabled(on);
    if (!on) {
        for (QWidget* w : {static_cast<QWidget*>(AutoAddButton), static_cast<QWidget*>(AutoDelButton),
                           static_cast<QWidget*>(MoveUpButton), static_cast<QWidget*>(MoveDownButton)})
            w->setEnabled(false);
        LeftAutoRecordListView->clearSelection();
        RightAutoRecordListView->clearSelection();
    }
}

void TSetDlg::SlotSwitchClick(int slot)
{
    SlotEditButton(slot)->setEnabled(SlotSwitch(slot)->isChecked());
}

// Pressing Enter can trigger OK without the focus leaving a number field, so the tidying on focus
// loss may not have happened yet. Empty fields are therefore set to "0" here, before the checks.
// Accepting makes exec return Accepted, upon which the main window applies the settings.
void TSetDlg::OKBtnClick()
{
    for (QLineEdit* edit : {IntervalEdit, CleanEdit})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    if (FormCloseQuery())
        accept();
}

// Stops at the first problem, reports it and returns false, so the user sees one message at a
// time. For a missing path the focus moves to the button that chooses it. A path is required only
// while its option is switched on.
bool TSetDlg::FormCloseQuery()
{
    struct Check {
        bool failed;
        const char16_t* text;
        QWidget* focus;
    };
    const Check checks[] = {
        {IDCheckBox->isChecked() && TrimmedText(DirectoryEdit->text()).isEmpty(), u"请选择证件信息图片存储目录!!",
         DirectoryButton},
        {PhotoCheckBox->isChecked() && RadioButton8->isChecked() && TrimmedText(PhotoDirectoryEdit->text()).isEmpty(),
         u"请输入照片文件路径及文件名!", PhotoDirectoryButton},
        {PhotoCheckBox->isChecked() && RadioButton9->isChecked() && TrimmedText(PhotoDirectorySNEdit->text()).isEmpty(),
         u"请输入照片文件路径!", PhotoDirectorySNButton},
    };
    for (const Check& c : checks) {
        if (c.failed) {
            dialogs::message(this, QString::fromUtf16(c.text), Hint, dialogs::Icon::Information);
            c.focus->setFocus();
            return false;
        }
    }

    const auto rows = HotKeyRows();
    // Modifier index 2 with key index 5 gives 2 * 256 + 5 = 517. Only codes 0 to 10 are refreshed
    // here; the custom slots' codes after them stay as they are and take part in the comparison
    // below.
    for (std::size_t i = 0; i < rows.size(); ++i)
        HotKeyCodes[i] = rows[i].modifier->currentIndex() * 256 + rows[i].keyBox->currentIndex();
    for (std::size_t i = 0; i < HotKeyCodes.size(); ++i) {
        // A remainder of 0 means no key is chosen, whatever the modifier: 512 is modifier 2 alone.
        // Such rows are no hot keys, so several of them may be equal. The inner loop needs no such
        // test, since a match with a real key is a real key.
        if (HotKeyCodes[i] % 256 == 0)
            continue;
        for (std::size_t j = i + 1; j < HotKeyCodes.size(); ++j) {
            if (HotKeyCodes[i] == HotKeyCodes[j]) {
                dialogs::message(this, QStringLiteral("录入按键设置重复!"), Hint, dialogs::Icon::Information);
                return false;
            }
        }
    }
    return true;
}

// Brings the user page in line with the login switch and the list, so it has to run after either
// changes. With the switch off and users present all four controls are locked.
void TSetDlg::UpdateUserControls()
{
    // The switch refuses an empty list, so the first user is added with the
    // switch off: the list and the add button stay usable while no user exists.
    const bool on = LoginCheckBox->isChecked();
    const bool firstUser = UserListView->count() == 0;
    UserListView->setEnabled(on || firstUser);
    AddUserButton->setEnabled(on || firstUser);
    DelUserButton->setEnabled(on);
    ModifyPWButton->setEnabled(on);
}

void TSetDlg::LoginCheckBoxClick()
{
    if (LoginCheckBox->isChecked() && UserListView->count() == 0) {
        dialogs::message(this, NeedOneUser, Warning, dialogs::Icon::Warning);
        // This toggles the box again and so runs the handler a second time inside the first. The
        // inner call sees the box off and skips the message, so it ends there.
        LoginCheckBox->setChecked(false);
    }
    UpdateUserControls();
}

void TSetDlg::AddUserButtonClick()
{
    if (UserListView->count() >= MaxUsers) {
        dialogs::message(this, QStringLiteral("最多只能有") + QString::number(MaxUsers) + QStringLiteral("个用户！"), Warning,
                         dialogs::Icon::Warning);
        return;
    }
    UserForm->Mode = 0;
    UserForm->exec();
    // With login off, adding the first user ends the exception for an empty list, so the list and
    // the add button lock again.
    UpdateUserControls();
}

void TSetDlg::DelUserButtonClick()
{
    QListWidgetItem* item = UserListView->currentItem();
    // The current item can outlast its selection, so both are tested; otherwise a user who is not
    // highlighted could be deleted.
    if (!item || !item->isSelected())
        return;
    if (UserListView->count() <= 1) {
        dialogs::message(this, NeedOneUser, Warning, dialogs::Icon::Warning);
        return;
    }
    const QString name = item->text();
    if (dialogs::message(this, QStringLiteral("是否删除用户") + name + QStringLiteral("？"), QStringLiteral("确认"),
                         dialogs::Icon::Question, dialogs::Buttons::YesNo)
        != dialogs::Answer::Yes)
        return;
    // The database goes first: if it fails, the list still shows the user, and the two stay in
    // step.
    try {
        users::DeleteUser(name);
    } catch (const std::exception&) {
        dialogs::message(this, QStringLiteral("删除用户数据库错误!"), Error, dialogs::Icon::Error);
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list. The name was copied earlier, so
    // nothing refers to the item afterwards.
    delete item;
    // Qt may move the current item to a neighbour after the removal. Clearing the selection makes
    // the next deletion wait for a new choice.
    UserListView->clearSelection();
    UserListView->doItemsLayout();
    UserListView->viewport()->update();
}

// Uses the same selection test as deletion; Mode 1 tells the shared user form that a password is
// to be changed, where adding sets 0.
void TSetDlg::ModifyPWButtonClick()
{
    QListWidgetItem* item = UserListView->currentItem();
    if (!item || !item->isSelected())
        return;
    UserForm->Mode = 1;
    UserForm->exec();
}
