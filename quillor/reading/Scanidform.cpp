/*
 * Lets the operator correct what was recognised on a scanned page before it becomes a record. The
 * caller fills the edits, sets DocType, calls ArrangeForDocType and then runs the dialog; Fields
 * gives the result after OK. While the form is open, key presses in the filtered edits go through
 * eventFilter to FilterScanKey. OK and Cancel both end in done, where an accepted form must first
 * pass ScanReviewFailure.
 */
#include "Scanidform.h"

#include "dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

TScanIdForm::TScanIdForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    // A single border without a system menu or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Sex, nation and address are not filtered, and pasted text is not judged by its content; the
    // checks on OK cover both.
    for (QLineEdit* e : {Lname, Lidcode, Lbirthyear, Lbirthmonth, Lbirthday, Lsignyear, Lsignmonth, Lsignday, Lexpire})
        e->installEventFilter(this);
}

// Every field is shown or hidden anew on each call, because the same form serves one document
// after another. Hidden edits are emptied so that Fields cannot return a value the operator never
// saw.
void TScanIdForm::ArrangeForDocType()
{
    const bool card = DocType == 1;
    const bool permit = DocType == 2;
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Lnationality)})
        w->setVisible(card);
    if (!card)
        Lnationality->clear();
    for (QWidget* w : {static_cast<QWidget*>(Label10), static_cast<QWidget*>(Lbirthday)})
        w->setVisible(!permit);
    if (permit)
        Lbirthday->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{Label12, Label13, Label14, Label15, Lsignyear, Lsignmonth, Lsignday})
        w->setVisible(!permit);
    if (permit) {
        Lsignyear->clear();
        Lsignmonth->clear();
        Lsignday->clear();
    } else {
        // The same three edits hold a card's date of issue and a passport's end of validity, so
        // only the label tells them apart.
        Label12->setText(card ? QStringLiteral("签发日期") : QStringLiteral("有效日期"));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label16, Lexpire})
        w->setVisible(card);
    if (!card)
        Lexpire->clear();
    Label5->setText(card ? QStringLiteral("身份号码") : QStringLiteral("证件号码"));
}

void TScanIdForm::SetPage(const QImage& page)
{
    if (page.isNull()) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(page.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

ScanReviewFields TScanIdForm::Fields() const
{
    // The order must follow the members of ScanReviewFields. All are QString, so two swapped
    // entries would still compile.
    return {Lname->text(),      Lsex->text(),        Lnationality->text(), Lbirthyear->text(),
            Lbirthmonth->text(), Lbirthday->text(),   Lidcode->text(),      Laddress->text(),
            Lsignyear->text(),   Lsignmonth->text(),  Lsignday->text(),     Lexpire->text()};
}

bool TScanIdForm::FormCloseQuery()
{
    const QString failure = ScanReviewFailure(Fields(), DocType);
    if (failure.isEmpty())
        return true;
    dialogs::message(this, failure, QStringLiteral("提示"), dialogs::Icon::None, dialogs::Buttons::Ok);
    return false;
}

void TScanIdForm::done(int result)
{
    // Nothing is checked when the review is cancelled.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    // Reached on Cancel or after passed checks; otherwise the dialog stays open with its contents.
    QDialog::done(result);
}

ScanEdit TScanIdForm::EditKind(QObject* edit) const
{
    if (edit == Lname)
        return ScanEdit::Name;
    if (edit == Lidcode)
        return ScanEdit::Number;
    // Any other filtered edit counts as digits only, so a new text edit needs its own case here.
    return ScanEdit::Digits;
}

bool TScanIdForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const QString typed = key->text();
    // Keys that type nothing (arrows, Delete, Tab, Enter, Esc) are the
    // form's and the edit's own.
    if (!edit || typed.size() != 1 || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
        || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
        || key->key() == Qt::Key_Delete)
        return QDialog::eventFilter(watched, event);
    // The edit has not yet taken the key, so the text and selection are those before it.
    const ScanKeyVerdict v = FilterScanKey(EditKind(edit), DocType, typed[0], edit->text(), edit->selectedText());
    switch (v.action) {
    case ScanKeyVerdict::Pass: return false;
    case ScanKeyVerdict::Refuse: QApplication::beep(); return true;
    // insert replaces the selection and sends no key press, so the substituted character is not
    // filtered again. Returning true keeps the typed key from the edit.
    case ScanKeyVerdict::Enter: edit->insert(QString(v.enter)); return true;
    }
    return false;
}
