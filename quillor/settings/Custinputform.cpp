/*
 * Runs the dialog that enters or edits one step, which is either a text or a pause: a number
 * between two fixed words. Showing the form fills the fields, in edit mode from the step selected
 * in the record form. The radio buttons decide which fields are enabled, and StepCaption builds
 * the caption from the same choice. The delay field and its scroll bar follow each other, and key
 * presses pass through an event filter before the field sees them.
 */
#include "Custinputform.h"

#include "Numberfield.h"
#include "Recordform.h"
#include "Steplists.h"
#include "Steptable.h"
#include "Users.h"

#include "dialogs.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"

#include <QKeyEvent>
#include <QListWidget>

namespace {

const QString PauseStart = QStringLiteral("延时");
const QString PauseEnd = QStringLiteral("毫秒");
constexpr int CustomTextBytes = 20;

} // namespace

// Accepts just the form that PauseCaption builds: 延时250毫秒 gives 250, while 延时毫秒 and 延时2a毫秒 give
// -1. The two words share no character, so a caption that passes both tests holds them without
// overlap and the middle part has no negative length. Four digits at most cannot overflow toInt;
// the limit MaxPauseMs is tested afterwards.
int PauseMilliseconds(const QString& caption)
{
    if (!caption.startsWith(PauseStart) || !caption.endsWith(PauseEnd))
        return -1;
    const QString digits = caption.mid(PauseStart.size(), caption.size() - PauseStart.size() - PauseEnd.size());
    if (digits.isEmpty() || digits.size() > 4)
        return -1;
    // A range test, because QChar::isDigit also accepts the digits of other scripts.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    const int ms = digits.toInt();
    return ms <= MaxPauseMs ? ms : -1;
}

QString PauseCaption(const QString& digits)
{
    return PauseStart + (digits.isEmpty() ? QStringLiteral("0") : digits) + PauseEnd;
}

bool IsAcceptedCustomText(const QString& text)
{
    // Only the exact text 0 is turned down besides an empty one; 00 passes.
    const QString trimmed = TrimmedUserText(text);
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

TCustInputForm::TCustInputForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    LimitToGbkBytes(CustomEdit, CustomTextBytes);
    DelayEdit->installEventFilter(this);
    // The context menu offers Paste, which would reach the field without a key press for the
    // filter to check.
    DelayEdit->setContextMenuPolicy(Qt::NoContextMenu);
    connect(UpDown, &QScrollBar::valueChanged, DelayEdit, [this](int v) { DelayEdit->setText(QString::number(v)); });
    connect(DelayEdit, &QLineEdit::textEdited, UpDown, [this](const QString& t) {
        // Without the blocker the bar would write its value back while the user types: a field
        // just emptied would turn into 0. The other direction needs none, since setText does not
        // emit textEdited.
        const QSignalBlocker block(UpDown);
        UpDown->setValue(t.toInt());
    });
    // Both buttons emit toggled on a switch; only the one turned on acts.
    connect(TextRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { TextRadioButtonClick(); });
    });
    connect(DelayRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RunGuarded(this, [this] { DelayRadioButtonClick(); });
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TCustInputForm::StepCaption() const
{
    return DelayRadioButton->isChecked() ? PauseCaption(DelayEdit->text()) : CustomEdit->text();
}

void TCustInputForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TCustInputForm::SetDelayMode(bool delay)
{
    {
        // Blocked, or setChecked would emit toggled and the click handlers would call this method
        // again.
        const QSignalBlocker a(TextRadioButton), b(DelayRadioButton);
        TextRadioButton->setChecked(!delay);
        DelayRadioButton->setChecked(delay);
    }
    CustomEdit->setEnabled(!delay);
    DelayEdit->setEnabled(delay);
    UpDown->setEnabled(delay);
}

void TCustInputForm::FormShow()
{
    // Stays null when a new step is added; the form then opens in text mode with an empty text and
    // a delay of 0.
    const QListWidgetItem* step = EditMode && RecordForm ? SelectedItem(RecordForm->RightAutoRecordListView) : nullptr;
    const QString caption = step ? step->text() : QString();
    DelayEdit->setText(QStringLiteral("0"));
    CustomEdit->clear();
    if (step && caption.contains(PauseStart)) {
        // Only a pause the typing can run comes back as a number.
        const int ms = PauseMilliseconds(caption);
        DelayEdit->setText(QString::number(ms < 0 ? 0 : ms));
        SetDelayMode(true);
        DelayEdit->setFocus();
    } else {
        if (step)
            CustomEdit->setText(caption);
        SetDelayMode(false);
        CustomEdit->setFocus();
    }
    // The bar limits a value to its own range; blocked, it does not write the limited value over
    // the field.
    const QSignalBlocker block(UpDown);
    UpDown->setValue(DelayEdit->text().toInt());
}

void TCustInputForm::TextRadioButtonClick() { SetDelayMode(false); }

void TCustInputForm::DelayRadioButtonClick() { SetDelayMode(true); }

bool TCustInputForm::DelayEditKeyPress(QChar key)
{
    // selectionStart is -1 without a selection, so 0 and a length of 0 are passed on instead.
    const int start = DelayEdit->hasSelectedText() ? DelayEdit->selectionStart() : 0;
    const int length = DelayEdit->hasSelectedText() ? int(DelayEdit->selectedText().size()) : 0;
    switch (CheckNumberKey(DelayEdit->text(), start, length, DelayEdit->cursorPosition(), key, UpDown->maximum())) {
    case NumberKey::Pass: return true;
    case NumberKey::Drop: return false;
    // The limit is the scroll bar's maximum, the same value that was given to the check above.
    case NumberKey::TooLarge:
        dialogs::message(this, QStringLiteral("设定不能超过上限值%1毫秒").arg(UpDown->maximum()), QStringLiteral("提示"),
                         dialogs::Icon::Information);
        return false;
    }
    return false;
}

void TCustInputForm::DelayEditExit()
{
    if (DelayEdit->text().isEmpty())
        DelayEdit->setText(QStringLiteral("0"));
}

bool TCustInputForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DelayEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Pasting would pass round the digit filter.
            if (key->matches(QKeySequence::Paste))
                return true;
            const QString text = key->text();
            // Arrow keys carry no text and Delete carries 0x7f, so they go straight to the field.
            // Backspace carries a control character and is therefore put to the check.
            if (text.size() == 1 && text[0] != u'\x7f') {
                // The key is swallowed unless the check ran to its end and let it pass.
                bool pass = false;
                RunGuarded(this, [&] { pass = DelayEditKeyPress(text[0]); });
                if (!pass)
                    return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            RunGuarded(this, [this] { DelayEditExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCustInputForm::OKBtnClick()
{
    if (DelayRadioButton->isChecked()) {
        // Enter can press the button while the field keeps the focus, so an empty field gets its 0
        // here as well.
        DelayEditExit();
    } else if (!IsAcceptedCustomText(CustomEdit->text())) {
        dialogs::message(this, QStringLiteral("请输入自定义文字!"), QStringLiteral("提示"), dialogs::Icon::Information);
        CustomEdit->setFocus();
        return;
    }
    accept();
}
