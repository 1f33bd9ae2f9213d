/*
 * Turns one stored record into display texts, shows them in a frameless window beside the current
 * list row, and copies or prints them from there. LoadRecord drives the sequence: it folds the
 * address panel, formats the texts, prepares the photo, then positions and shows the window.
 * Copying and printing read the labels and the kept photos back, not the record, so a record has
 * to be loaded before either. The read time has no label here and travels to the printed page
 * through the global DetailReadTime.
 */
#include "Iddetaildlg.h"

#include "Cardpage.h"
#include "Listcells.h"
#include "Toprintdlg.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "history/History.h"
#include "history/Photoformat.h"
#include "query.h"
#include "reading/Carddisplay.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "reading/Nation.h"
#include "reading/Photobackground.h"
#include "reading/Roomylines.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>


QString DetailReadTime;

namespace {

const QString Blank = QStringLiteral(" ");

// A column the query does not have reads as an empty text, not as an error.
QString text(const database::Dataset& record, const char* name)
{
    const int i = record.fieldIndex(QString::fromUtf8(name));
    return i < 0 ? QString() : record.field(i).asString();
}

// A missing column and a value that does not convert both end as nullopt, so one bad date blanks
// its own text and the rest of the record still shows.
std::optional<QDate> date(const database::Dataset& record, const char* name)
{
    try {
        return record.field(QString::fromUtf8(name)).asDateTime().date();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString dotted(const std::optional<QDate>& d)
{
    return d ? d->toString(QStringLiteral("yyyy.MM.dd")) : Blank;
}

} // namespace

// With docType 0 the type column is not consulted at all. Otherwise the record decides, and the
// type then selects the number caption and which of nation, birth day and validity stay blank.
DetailTexts RecordDetailTexts(const database::Dataset& record, int docType)
{
    DetailTexts t;
    t.DocType = docType;
    if (docType != 0) {
        try {
            t.DocType = int(record.field(QStringLiteral("证件类型")).asInteger());
        } catch (const std::exception&) {
            t.DocType = 0;
        }
    }
    const bool permit = t.DocType == 2;
    const bool passport = t.DocType == 3;
    t.NumberCaption = passport ? QStringLiteral("证件号码") : QStringLiteral("公民身份号码");
    t.Name = text(record, "姓名");
    try {
        t.Sex = record.field(QStringLiteral("性别")).asInteger() != 0 ? QStringLiteral("男") : QStringLiteral("女");
    } catch (const std::exception&) {
        t.Sex = Blank;
    }
    if (permit || passport) {
        t.Folk = Blank;
    } else {
        try {
            t.Folk = nationName(int(record.field(QStringLiteral("民族")).asInteger()));
        } catch (const std::exception&) {
            t.Folk = Blank;
        }
    }
    // 1990-05-07 gives "1990", "05" and "07"; a driving permit keeps year and month but shows a
    // blank day.
    const std::optional<QDate> birth = date(record, "出生日期");
    t.BirthYear = birth ? birth->toString(QStringLiteral("yyyy")) : Blank;
    t.BirthMonth = birth ? birth->toString(QStringLiteral("MM")) : Blank;
    t.BirthDay = birth && !permit ? birth->toString(QStringLiteral("dd")) : Blank;
    t.Address = text(record, "住址");
    t.Code = text(record, "公民身份号码");
    t.Agency = text(record, "签发机关");
    // A permit shows no validity and a passport only its end date. Other types show both, as in
    // "2010.03.15-2030.03.15", or "2010.03.15-长期" when the end equals LongTermEnd. An unreadable
    // date leaves a blank on its side of the dash.
    const std::optional<QDate> end = date(record, "有效结束日期");
    if (permit) {
        t.Expire = Blank;
    } else if (passport) {
        t.Expire = dotted(end);
    } else {
        const std::optional<QDate> begin = date(record, "有效开始日期");
        t.Expire = end && *end == LongTermEnd ? dotted(begin) + QStringLiteral("-长期") : dotted(begin) + u'-' + dotted(end);
    }
    t.ReadTime = text(record, "读证时间");
    // Reading stops at the first gap: with addresses 1 and 3 filled and 2 empty, only address 1 is
    // taken. An absent column counts as empty too.
    for (const char* column : {"追加地址1", "追加地址2", "追加地址3", "追加地址4"}) {
        const QString address = text(record, column);
        if (address.isEmpty())
            break;
        t.NewAddresses << address;
    }
    return t;
}

QString NewAddressText(const QStringList& addresses)
{
    if (addresses.isEmpty())
        return {};
    return QStringLiteral("追加地址:\n ") + addresses.join(QStringLiteral("; "));
}

// The first arg call fills the nine lowest markers in one pass and leaves %10 for the second.
QString RecordClipboardText(const DetailTexts& t)
{
    return QStringLiteral("姓名：%1\r\n性别：%2  民族：%3\r\n出生：%4年%5月%6日\r\n住址：%7\r\n公民身份号码：%8\r\n签发机关：%9\r\n有效期限：%10")
        .arg(t.Name, t.Sex, t.Folk, t.BirthYear, t.BirthMonth, t.BirthDay, t.Address, t.Code, t.Agency)
        .arg(t.Expire);
}

// With a dialog 287 high, a list 500 high and listTop 200, rowTop 100 fits below (100+18+287=405)
// and gives 318. rowTop 350 does not fit, but has 305 or more above it, giving 200+350-287=263.
// rowTop 250 fits neither way and is centred on the window. The result is a screen coordinate.
int DetailDialogTop(int rowTop, int dialogHeight, int listHeight, int listTop, int windowTop, int windowHeight)
{
    constexpr int RowHeight = 18;
    if (rowTop + RowHeight + dialogHeight <= listHeight)
        return listTop + rowTop + RowHeight;
    if (rowTop >= dialogHeight + RowHeight)
        return listTop + rowTop - dialogHeight;
    return windowTop + (windowHeight - dialogHeight) / 2;
}

TIDDetailDlg::TIDDetailDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setupUi(this);
    setFixedSize(size());
    // The special cursor marks the fields that CopyUnderMouse can copy singly; keep this list in
    // step with the labels tested there.
    for (QLabel* l : {NameLabel, SexLabel, FolkLabel, Lbirthyear, Lbirthmonth, Lbirthday, AddressLabel, CodeLabel,
                      AgencyLabel, ExpireLabel, PhotoImage})
        l->setCursor(Qt::DragMoveCursor);
    Image1->setStyleSheet(QStringLiteral("background-color: #f4f8ff;"));
    // Mouse events pass through the border to whatever it overlaps.
    RzBorder1->setAttribute(Qt::WA_TransparentForMouseEvents);
    DrawWithRoomyLines(AddressLabel);
    connect(CloseBitBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { CloseBitBtnClick(); }); });
    connect(NewAdrBitBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { NewAdrBitBtnClick(); }); });
    connect(PrintBlt, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { PrintBltClick(); }); });
}

void TIDDetailDlg::LoadRecord(const database::Dataset& record)
{
    AddressPanel->setVisible(false);
    // The folded sizes have to be set before PlaceBesideRow, which uses the dialog's height; they
    // match the closed state in NewAdrBitBtnClick.
    setFixedHeight(287);
    ButtonRow->move(ButtonRow->x(), 252);
    const DetailTexts t = RecordDetailTexts(record, DocType);
    // The resolved type replaces the -1. A type other than 0 makes the next load read the column
    // again, while a 0 stays a chip card until DocType is set anew.
    DocType = t.DocType;
    ShowTexts(t);
    QByteArray photo;
    try {
        photo = record.field(QStringLiteral("Photo")).asBytes();
    } catch (const std::exception&) {
        // No photo column or an unreadable one: the photo stays empty.
    }
    ShowPhoto(photo);
    PlaceBesideRow();
    show();
    raise();
    // Ctrl+C reaches keyPressEvent only while this window is active, so showing it is not enough.
    activateWindow();
}

void TIDDetailDlg::ShowTexts(const DetailTexts& t)
{
    Label6->setText(t.NumberCaption);
    NameLabel->setText(t.Name);
    SexLabel->setText(t.Sex);
    FolkLabel->setText(t.Folk);
    Lbirthyear->setText(t.BirthYear);
    Lbirthmonth->setText(t.BirthMonth);
    Lbirthday->setText(t.BirthDay);
    AddressLabel->setText(t.Address);
    CodeLabel->setText(t.Code);
    AgencyLabel->setText(t.Agency);
    ExpireLabel->setText(t.Expire);
    DetailReadTime = t.ReadTime;
    NewAddrMemo->clear();
    NewAdrBitBtn->setEnabled(!t.NewAddresses.isEmpty());
    if (!t.NewAddresses.isEmpty())
        NewAddrMemo->setPlainText(NewAddressText(t.NewAddresses));
}

// Keeps two images: Photo as loaded, for the clipboard, and CardPhoto as displayed, for the card
// forms. Bytes that give no image leave both null and clear the label, so the previous record's
// portrait cannot linger.
void TIDDetailDlg::ShowPhoto(const QByteArray& bytes)
{
    Photo = LoadStoredPhoto(bytes);
    CardPhoto = Photo;
    if (Photo.isNull()) {
        PhotoImage->clear();
        return;
    }
    // Chip-card portraits get an even, transparent background; scanned ones are shown as stored.
    if (HistoryForm && IsRecordMode(HistoryForm->ListMode)) {
        // The flattening writes into a copy, which leaves Photo unchanged.
        QImage copy = Photo.convertToFormat(QImage::Format_RGB32);
        FlattenPhotoBackground(copy);
        CardPhoto = WithTransparentBackground(copy);
    }
    PhotoImage->setPixmap(QPixmap::fromImage(CardPhoto));
}

// A QRect made from two corner points includes both, so the area is 102 by 126 pixels. The leading
// :: picks the free function; without it the name would resolve to this method.
void TIDDetailDlg::FlattenPhotoBackground(QImage& bitmap)
{
    ::FlattenPhotoBackground(bitmap, QRect(QPoint(0, 0), QPoint(101, 125)), 600000);
}

// Leaves the dialog where it is when there is no history window; without a current row, 0 serves
// as the row's top.
void TIDDetailDlg::PlaceBesideRow()
{
    if (!HistoryForm)
        return;
    QTableView* list = HistoryForm->RecsListView;
    const QModelIndex current = list->selectionModel()->currentIndex();
    // The row's top in the list, counting the header as the list's client area did.
    const int rowTop = current.isValid() ? list->visualRect(current).top() + list->viewport()->y() : 0;
    const QPoint listOnScreen = list->mapToGlobal(QPoint(0, 0));
    const QRect window = HistoryForm->frameGeometry();
    const int top = DetailDialogTop(rowTop, height(), list->height(), listOnScreen.y(), window.top(), window.height());
    move(listOnScreen.x() + 5, top);
}

void TIDDetailDlg::CloseBitBtnClick()
{
    hide();
}

void TIDDetailDlg::NewAdrBitBtnClick()
{
    // The address panel opens below the record, the dialog growing by its height.
    const bool show = !AddressPanel->isVisible();
    // Panel height, button position, border and dialog height all change by the same 90 pixels:
    // 250 to 340, 252 to 342, 287 to 377. A change to one has to be carried to the others and to
    // LoadRecord.
    AddressPanel->setVisible(show);
    InfoPanel->resize(InfoPanel->width(), show ? 340 : 250);
    ButtonRow->move(ButtonRow->x(), show ? 342 : 252);
    RzBorder1->resize(RzBorder1->width(), show ? 377 : 287);
    setFixedHeight(show ? 377 : 287);
}

void TIDDetailDlg::PrintBltClick()
{
    if (!ToPrintDlg)
        return;
    // The history list uses this same dialog with PrintKind 1, so the kind is set before every
    // opening.
    ToPrintDlg->PrintKind = 2;
    ToPrintDlg->CardDocType = DocType;
    ToPrintDlg->DisableRange();
    if (ToPrintDlg->exec() != QDialog::Accepted)
        return;
    // Text that is no number becomes 0 and is passed on as such.
    const int copies = ToPrintDlg->CopysEdit->text().toInt();
    // The job prints through the PrintCard callback, which sets PagePrinted; a false result brings
    // up the printer warning.
    if (!PrintCardJob(copies, PagePrinted, [this] { PrintCard(); }))
        dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                         dialogs::Icon::Warning);
}

void TIDDetailDlg::FillCardForms()
{
    // The texts are matched by position and are all strings, so a swapped pair would compile and
    // print in the wrong fields.
    const CardFieldTexts texts{NameLabel->text(),  SexLabel->text(),     FolkLabel->text(), Lbirthyear->text(),
                               Lbirthmonth->text(), Lbirthday->text(),   AddressLabel->text(), CodeLabel->text(),
                               AgencyLabel->text(), ExpireLabel->text()};
    FillCardFormsWith(texts, CardPhoto, ScreenCardScale());
}

void TIDDetailDlg::PrintCard()
{
    // The page content below carries only type, read time and validity; name, number and photo go
    // into the card forms, which therefore have to be filled first.
    FillCardForms();
    CardPageContent content;
    content.docType = DocType;
    content.readTime = DetailReadTime;
    // The round trip reduces the text to what GBK can represent.
    content.validity = gbk::decode(gbk::encode(ExpireLabel->text()));
    PrintCardPage(content);
    PagePrinted = true;
}

// Tries the single fields first, then the birth date, then the photo. Anything else, including a
// mouse outside the panel, where childAt finds nothing, copies the whole record.
void TIDDetailDlg::CopyUnderMouse()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    const QPoint at = DetailPanel->mapFromGlobal(QCursor::pos());
    QWidget* under = DetailPanel->childAt(at);
    for (QLabel* field : {NameLabel, SexLabel, CodeLabel, AddressLabel, FolkLabel, ExpireLabel, AgencyLabel})
        if (under == field) {
            clipboard->setText(field->text());
            return;
        }
    if (under == Lbirthyear || under == Lbirthmonth || under == Lbirthday) {
        // Each of the three birth labels copies the full date, such as "1990-05-07".
        clipboard->setText(QStringLiteral("%1-%2-%3").arg(Lbirthyear->text(), Lbirthmonth->text(), Lbirthday->text()));
        return;
    }
    if (under == PhotoImage) {
        clipboard->setImage(Photo);
        return;
    }
    DetailTexts t;
    t.Name = NameLabel->text();
    t.Sex = SexLabel->text();
    t.Folk = FolkLabel->text();
    t.BirthYear = Lbirthyear->text();
    t.BirthMonth = Lbirthmonth->text();
    t.BirthDay = Lbirthday->text();
    t.Address = AddressLabel->text();
    t.Code = CodeLabel->text();
    t.Agency = AgencyLabel->text();
    t.Expire = ExpireLabel->text();
    clipboard->setText(RecordClipboardText(t));
}

void TIDDetailDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        RunGuarded(this, [this] { CopyUnderMouse(); });
        return;
    }
    // Other keys keep their QDialog behaviour, such as Escape closing the dialog.
    QDialog::keyPressEvent(event);
}

void TIDDetailDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The blue frame around the borderless dialog, in the margin its panels leave.
    QPainter p(this);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    // The 2 pixel pen is centred on its path, so moving the rectangle in by 1 keeps the full line
    // width inside the window.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// Hiding leaves the labels and photos in place, so the dialog object can be loaded and shown
// again.
void TIDDetailDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Hidden when it loses the activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        hide();
}
