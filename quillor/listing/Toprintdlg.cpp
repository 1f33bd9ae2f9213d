/*
 * Gathers the copies and the page range for a print run, and lets the user preview or change the
 * printer first. Keys are filtered as they are typed, and SettingsValid checks the finished texts
 * before OK or a preview goes on. PrintKind picks the preview: kind 1 goes through the
 * ShowListPreview callback, other kinds through ViewForm. For a list, SetListPageCount has to set
 * the page maxima before ListChoice is read, as the positions are kept within them.
 */
#include "Toprintdlg.h"

#include "Viewform.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "Previewform.h"
#include "dialogs.h"
#include "printer.h"

#include <QIcon>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>

TToPrintDlg::TToPrintDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    UpDown1->setAssociate(StartPageEdit);
    // One page until SetListPageCount brings the real count, so no higher page can be typed before
    // that.
    UpDown1->setRange(1, 1);
    UpDown2->setAssociate(EndPageEdit);
    UpDown2->setRange(1, 1);
    UpDown3->setAssociate(CopysEdit);
    UpDown3->setRange(1, 999);
    PrinterImage->setPixmap(QIcon::fromTheme(QStringLiteral("document-print"),
                                             style()->standardIcon(QStyle::SP_FileDialogDetailedView))
                                .pixmap(48, 48));
    // Pasted text is held to digits as typed keys are.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {StartPageEdit, EndPageEdit, CopysEdit}) {
        // The filter gets a key press before the edit does. The validator knows no page maximum
        // and allows empty text; the key check handles the first, SettingsValid the second.
        edit->installEventFilter(this);
        edit->setValidator(digits);
    }
    connect(RangAllRadio, &QRadioButton::clicked, this, &TToPrintDlg::RangAllRadioClick);
    connect(RangPageRadio, &QRadioButton::clicked, this, &TToPrintDlg::RangPageRadioClick);
    connect(SelectRadio, &QRadioButton::clicked, this, &TToPrintDlg::SelectRadioClick);
    connect(PrtSetBtn, &QPushButton::clicked, this, &TToPrintDlg::PrtSetBtnClick);
    connect(PriViewBlt, &QPushButton::clicked, this, &TToPrintDlg::PriViewBltClick);
    connect(OkBtn, &QPushButton::clicked, this, &TToPrintDlg::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TToPrintDlg::CancelBtnClick);
}

void TToPrintDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TToPrintDlg::FormShow()
{
    CopysEdit->setText(QStringLiteral("1"));
}

void TToPrintDlg::SetPageRangeEnabled(bool enabled)
{
    // The element type is spelled out because a braced list of different widget pointer types
    // gives no single type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{StartPageEdit, Label1, Label2, UpDown1, Label3, EndPageEdit,
                                                     UpDown2, Label4})
        w->setEnabled(enabled);
}

// The disabled RangeGroupBox is also a signal: PrtSetBtnClick reads it and then skips the list
// layout.
void TToPrintDlg::DisableRange()
{
    for (QWidget* w : std::initializer_list<QWidget*>{RangeGroupBox, RangAllRadio, RangPageRadio, PageNumLabel})
        w->setEnabled(false);
    SetPageRangeEnabled(false);
}

void TToPrintDlg::EnableRange()
{
    for (QWidget* w : std::initializer_list<QWidget*>{RangeGroupBox, RangAllRadio, RangPageRadio, PageNumLabel})
        w->setEnabled(true);
    // setChecked does not emit clicked, so RangAllRadioClick does not run and the page edits must
    // be switched off here as well.
    RangAllRadio->setChecked(true);
    SetPageRangeEnabled(false);
}

void TToPrintDlg::RangAllRadioClick() { SetPageRangeEnabled(false); }
void TToPrintDlg::RangPageRadioClick() { SetPageRangeEnabled(true); }
void TToPrintDlg::SelectRadioClick() { SetPageRangeEnabled(false); }

namespace {

bool allZeros(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("00") || text == QLatin1String("000");
}

bool isDigit(const QString& keyText)
{
    // Only ASCII digits count; QChar::isDigit would also let through digits of other scripts.
    return keyText.size() == 1 && keyText[0] >= u'0' && keyText[0] <= u'9';
}

void showPrintSettingError(const QString& text)
{
    dialogs::message(nullptr, text, QStringLiteral("提示"), dialogs::Icon::Information);
}

} // namespace

bool TToPrintDlg::CopiesTextValid(const QString& text) { return !allZeros(text); }
bool TToPrintDlg::PageTextValid(const QString& text) { return !allZeros(text); }

bool TToPrintDlg::CopiesKeyAccepted(const QString& keyText, int key)
{
    return key == Qt::Key_Backspace || isDigit(keyText);
}

// With a maximum of 120 and "12" in the edit, typing 0 makes "120" and is accepted, while 5 makes
// "125" and is refused. With "2" selected, 5 makes "15". A lone zero passes here and is left to
// PageTextValid.
bool TToPrintDlg::PageKeyAccepted(const QString& text, const QString& selected, const QString& keyText, int key,
                                  int maximum)
{
    if (key == Qt::Key_Backspace)
        return true;
    if (!isDigit(keyText))
        return false;
    // The text the edit would hold: the digit at the end, or in place of
    // every occurrence of the selected text.
    QString result = text;
    if (selected.isEmpty())
        result += keyText;
    else
        result.replace(selected, keyText);
    bool ok = false;
    // A text too long for 64 bits clears ok, so the key is refused rather than compared as a wrong
    // number.
    const qlonglong value = result.toLongLong(&ok);
    return ok && value <= maximum;
}

bool TToPrintDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Navigation and editing keys other than typing go through.
    if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
        || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
        return QDialog::eventFilter(watched, event);
    // Returning true swallows the key, hence the negated answer here and for the page edits.
    if (watched == CopysEdit)
        return !CopiesKeyAccepted(key->text(), key->key());
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const TUpDown* upDown = watched == StartPageEdit ? UpDown1 : watched == EndPageEdit ? UpDown2 : nullptr;
    if (edit && upDown)
        return !PageKeyAccepted(edit->text(), edit->selectedText(), key->text(), key->key(), upDown->maximum());
    return QDialog::eventFilter(watched, event);
}

bool TToPrintDlg::SettingsValid()
{
    if (!CopiesTextValid(CopysEdit->text())) {
        showPrintSettingError(QStringLiteral("打印份数设置错误"));
        return false;
    }
    // The range matters only for a list printed by pages. The positions compared are already
    // clamped to the page count; equal ones pass and print a single page.
    if (PrintKind == 1 && RangPageRadio->isChecked()) {
        // Positions are 16-bit values, as the page maxima are.
        if (!PageTextValid(StartPageEdit->text()) || !PageTextValid(EndPageEdit->text())
            || qint16(UpDown2->position()) < qint16(UpDown1->position())) {
            showPrintSettingError(QStringLiteral("打印范围设置错误"));
            return false;
        }
    }
    return true;
}

void TToPrintDlg::ClosePreviews()
{
    if (PreviewForm && PreviewForm->isVisible())
        PreviewForm->reject();
    if (ViewForm && ViewForm->isVisible())
        ViewForm->reject();
}

void TToPrintDlg::OkBtnClick()
{
    RunGuarded(this, [this] {
        if (!SettingsValid())
            return;
        // accept() does not pass through reject(), so the previews have to be closed here too.
        ClosePreviews();
        accept();
    });
}

void TToPrintDlg::CancelBtnClick()
{
    RunGuarded(this, [this] { reject(); });
}

void TToPrintDlg::reject()
{
    // The close box, Escape and the cancel button alike.
    ClosePreviews();
    QDialog::reject();
}

void TToPrintDlg::PriViewBltClick()
{
    RunGuarded(this, [this] {
        if (!SettingsValid())
            return;
        if (PrintKind == 1) {
            if (PreviewForm && PreviewForm->isVisible())
                PreviewForm->reject();
            if (ShowListPreview)
                ShowListPreview();
            return;
        }
        if (!ViewForm)
            return;
        // Both values must be set before exec(), because ViewForm draws from them in its show
        // event.
        ViewForm->PrintKind = PrintKind;
        ViewForm->CardDocType = CardDocType;
        ViewForm->exec();
    });
}

void TToPrintDlg::PrtSetBtnClick()
{
    RunGuarded(this, [this] {
        // Done before the setup dialog opens, so an open preview goes even when the setup is then
        // cancelled.
        ClosePreviews();
        const printing::SetupResult result = printing::runSetupDialog(this);
        if (result == printing::SetupResult::Failed) {
            dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                             dialogs::Icon::Warning);
            return;
        }
        // Without a new printer choice, an enabled range group or a layout callback, the page
        // count stays as it was.
        if (result == printing::SetupResult::Cancelled || !RangeGroupBox->isEnabled() || !ListPrintLayout)
            return;
        const int pages = ListPrintLayout();
        // A failed layout leaves the old label, maxima and positions untouched.
        if (pages < 1) {
            dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                             dialogs::Icon::Warning);
            return;
        }
        SetListPageCount(pages);
    });
}

void TToPrintDlg::SetListPageCount(int pages)
{
    PageNumLabel->setText(QStringLiteral("共有%1页").arg(pages));
    if (RangPageRadio->isChecked()) {
        // Read before the new ranges are set, because position() clamps to the current range.
        // Going from 12 pages to 5 with 8 to 12 chosen gives 1 to 5; read afterwards, the start
        // would come back as 5 and the range would shrink to 5 to 5.
        const int start = UpDown1->position();
        const int end = UpDown2->position();
        UpDown1->setRange(1, pages);
        UpDown2->setRange(1, pages);
        UpDown1->setPosition(start > pages ? 1 : start);
        UpDown2->setPosition(end > pages ? pages : end);
    } else {
        // No page range is in use, so the edits are set to the whole list, ready for a later
        // switch to pages.
        UpDown1->setRange(1, pages);
        UpDown2->setRange(1, pages);
        UpDown1->setPosition(1);
        UpDown2->setPosition(pages);
    }
}

ListPrintChoice TToPrintDlg::ListChoice() const
{
    ListPrintChoice choice;
    // First and Last are filled in for every range, so the reader has to look at range before
    // using them.
    choice.range = RangAllRadio->isChecked()    ? ListPrintChoice::All
                   : RangPageRadio->isChecked() ? ListPrintChoice::Pages
                                                : ListPrintChoice::Selection;
    // Positions are 16-bit values, as the page maxima are.
    choice.First = qint16(UpDown1->position());
    choice.Last = qint16(UpDown2->position());
    choice.Copies = CopysEdit->text().toInt();
    return choice;
}
