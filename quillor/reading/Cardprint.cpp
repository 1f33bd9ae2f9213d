// The card on display printed as a card page, on request or after a read,
// and copied to the clipboard with Ctrl+C.
#include "Mainform.h"

#include "Forms.h"
#include "Handlerguard.h"
#include "Kvodb.h"
#include "dates.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "listing/Cardpage.h"
#include "listing/Toprintdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// The main window sees every key first, whichever of its controls has the focus.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != form_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return form_->FormKeyDown(key->key(), key->modifiers());
    }

private:
    TMainForm* form_;
};

// The 8-bit labels of the card forms hold GBK text.
QString asGbkText(const QString& text)
{
    return gbk::decode(gbk::encode(text));
}

} // namespace

void TMainForm::ConnectCardPrinting()
{
    connect(PrintButton, &QToolButton::clicked, this, &TMainForm::PrintButtonClick);
    qApp->installEventFilter(new KeyPreview(this));
}

void TMainForm::PrintButtonClick()
{
    RunGuarded(this, [this] {
        ToPrintDlg->PrintKind = 3;
        ToPrintDlg->CardDocType = DocumentType;
        ToPrintDlg->DisableRange();
        const bool ok = ToPrintDlg->exec() == QDialog::Accepted;
        ToPrintDlg->DisableRange();
        if (!ok)
            return;
        PrintCardJob(ToPrintDlg->CopysEdit->text().toInt());
    });
}

void TMainForm::PrintCardJob(int copies)
{
    if (!::PrintCardJob(copies, PagePrinted, [this] { PrintCardPage(); }))
        dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("错误"),
                         dialogs::Icon::Error);
}

void TMainForm::PrintCardPage()
{
    const bool twoSided = DocumentType == ChipCard || DocumentType == FirstGenerationCard;
    if (twoSided && ReadTimeText.isEmpty())
        ReadTimeText = SaveTimeText(QDateTime::currentDateTime());
    RefillCardForms();
    CardPageContent content;
    content.docType = DocumentType;
    // Written as a stored record gives its time back, so that this page and
    // the page of the saved record agree.
    const auto readTime = dates::textToDateTime(ReadTimeText);
    content.readTime = readTime ? dates::dateTimeToText(*readTime) : ReadTimeText;
    content.validity = asGbkText(Lexpire->text());
    ::PrintCardPage(content);
    PagePrinted = true;
}

bool TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_C || !(modifiers & Qt::ControlModifier) || !Card)
        return false;
    // Labels and images only: the other controls have windows of their own.
    QWidget* under = childAt(mapFromGlobal(QCursor::pos()));
    auto* label = qobject_cast<QLabel*>(under);
    if (label && !label->isEnabled())
        label = nullptr;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (label == Image1) {
        if (!ShownPhoto.isNull())
            clipboard->setImage(ShownPhoto);
    } else if (label == Lname || label == Lsex || label == Lnationality || label == Laddress || label == Lidcode
               || label == Lagency || label == Lexpire) {
        clipboard->setText(label->text());
    } else if (label == Lbirthyear || label == Lbirthmonth || label == Lbirthday) {
        clipboard->setText(QStringLiteral("%1-%2-%3").arg(Lbirthyear->text(), Lbirthmonth->text(), Lbirthday->text()));
    } else {
        clipboard->setText(QStringLiteral("姓名：%1\r\n性别：%2  民族：%3\r\n出生：%4年%5月%6日\r\n住址：%7\r\n"
                                          "证件号码：%8\r\n签发机关：%9\r\n有效期限：%10")
                               .arg(Lname->text(), Lsex->text(), Lnationality->text(), Lbirthyear->text(),
                                    Lbirthmonth->text(), Lbirthday->text(), Laddress->text(), Lidcode->text(),
                                    Lagency->text())
                               .arg(Lexpire->text()));
    }
    return true;
}
