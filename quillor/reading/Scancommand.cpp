// The scan command: a document on the scanner instead of a card on the
// reader, chosen, recognised by Ocrelle, reviewed, then shown, checked and
// saved like a card read. The read button returns to the card cycle.
#include "Mainform.h"

#include "Carddisplay.h"
#include "Cidcard.h"
#include "Forms.h"
#include "Handlerguard.h"
#include "Idcardselform.h"
#include "Libraries.h"
#include "Nation.h"
#include "Readtime.h"
#include "Scanidform.h"
#include "Scanreview.h"
#include "Workfiles.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "programfolder.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Recognition results the command tells apart.
constexpr int RecogOffline = 4;
constexpr int RecogFileError = 5;
constexpr short ScanProfile = 3;

// The texts are kept in the record: a slot that is not GBK is no reading,
// and nothing of it is shown.
std::optional<QString> slotText(const std::array<char, RecogTextBlockSize>& block, RecogTextSlot slot)
{
    // The length is bounded by the slot's own size, so a slot filled to its last byte without a
    // NUL does not run on into the next one.
    const char* start = block.data() + slot.offset;
    return gbk::decodeStrict(QByteArray(start, qsizetype(qstrnlen(start, size_t(slot.size)))));
}

struct RecognisedTexts {
    QString name, sex, nation, birth, address, issue, validity, number;
};

// All or nothing: one slot that does not decode discards the whole reading, and ScanDocument then
// reports it like a failed recognition.
std::optional<RecognisedTexts> recognisedTexts(const std::array<char, RecogTextBlockSize>& block)
{
    RecognisedTexts t;
    const std::pair<QString*, RecogTextSlot> parts[] = {
        {&t.name, RecogName},         {&t.sex, RecogSex},           {&t.nation, RecogNation},
        {&t.birth, RecogBirth},       {&t.address, RecogAddress},   {&t.issue, RecogIssueDate},
        {&t.validity, RecogValidity}, {&t.number, RecogNumber},
    };
    for (const auto& [text, slot] : parts) {
        const std::optional<QString> read = slotText(block, slot);
        if (!read)
            return std::nullopt;
        *text = *read;
    }
    return t;
}

// A wide field of the record, NUL-terminated, at most count characters.
template <std::size_t N>
void setUcs2Field(char16_t (&field)[N], const QString& text, int count)
{
    // The count is in UTF-16 units and must stay below N, or no room is left for the closing NUL.
    // Clearing the whole field first supplies that NUL and leaves no remains behind a short text.
    const QString cut = text.left(count);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, cut.utf16(), size_t(cut.size()) * sizeof(char16_t));
}

} // namespace

void TMainForm::ScanIdButtonClick()
{
    RunGuarded(this, [this] { ScanDocument(); });
}

// Runs from the scanner to the display in steps that each may end the command: load the library,
// choose the type, recognise, decode, review. Only an accepted review reaches ShowScannedDocument,
// so until then the labels and Card are not touched here.
void TMainForm::ScanDocument()
{
    if (!Recog.LoadIdcardLibrary) {
        ShowTip(QStringLiteral("扫描仪加载失败"));
        return;
    }
    // The flag is set only after a successful load, so a failed one is tried again at the next
    // click and a good one is not repeated.
    if (!ScannerReady) {
        if (Recog.LoadIdcardLibrary() != 0) {
            ShowTip(QStringLiteral("扫描仪加载失败"));
            return;
        }
        ScannerReady = true;
    }

    // Card finding is paused only once the scanner is known to work; the failures above leave card
    // reading as it was.
    PauseForBrowseOrScan();
    // The read button is released until it is pressed again.
    ReadIdButton->setChecked(false);

    const QString folder = systemlayer::programFolder();
    // Both byte arrays must outlive the recognition call, which takes bare pointers into them. The
    // page and the portrait are later loaded from these same files.
    const QByteArray imagePath = QFile::encodeName(folder + QStringLiteral("ID01.bmp"));
    const QByteArray portraitPath = QFile::encodeName(folder + QStringLiteral("photo_temp.bmp"));
    // Any value but 0 marks scan mode. It is set before the choice because finding is already
    // paused: after a cancel or a failure, ReadIdButtonClick must still see a non-zero type, or it
    // would return without resuming the card cycle.
    DocumentType = 1;

    if (IdCardSelForm->exec() != QDialog::Accepted)
        return;
    const int type = IdCardSelForm->ChosenType();

    // Zeroed, so a slot the library leaves alone reads as an empty text.
    std::array<char, RecogTextBlockSize> block{};
    int result = 0;
    if (type == 1)
        result = Recog.RecogIdcardExALL(imagePath.constData(), block.data(), 1, 0, RecogAllFields, portraitPath.constData(),
                                        ScanProfile);
    else if (type == 2)
        result = Recog.RecogDPALL(imagePath.constData(), block.data(), 1, RecogAllFields, portraitPath.constData());
    else
        result = Recog.RecogPassPortALL(imagePath.constData(), block.data(), 1, RecogAllFields, portraitPath.constData());
    // A file error inside the library comes back as its own result.
    if (result == RecogFileError) {
        ShowTip(QStringLiteral("扫描失败"));
        return;
    }
    if (result != 0) {
        ShowTip(result == RecogOffline ? QStringLiteral("扫描已没有在线！") : QStringLiteral("扫描识别失败！"));
        return;
    }
    const std::optional<RecognisedTexts> texts = recognisedTexts(block);
    if (!texts) {
        ShowTip(QStringLiteral("扫描识别失败！"));
        return;
    }
    // The provisional 1 gives way to the chosen type, which SaveCard later stores with the record.
    DocumentType = type;

    // A part that was not recognised arrives as "0". The checks on OK refuse 0 as a year, month or
    // day, so the operator has to fill it in before a form that shows that part can close.
    const RecognisedDateParts birth = SplitRecognisedDate(texts->birth);
    const RecognisedDateParts issue = SplitRecognisedDate(texts->issue);
    const QString years = RecognisedValidityYears(texts->validity);

    const QImage page = LoadWorkImage(QFile::decodeName(imagePath));
    if (page.isNull()) {
        ShowTip(QStringLiteral("扫描失败"));
        return;
    }
    TScanIdForm& review = *ScanIdForm;
    review.SetPage(page);
    review.Lname->setText(texts->name);
    review.Lsex->setText(texts->sex);
    review.Lnationality->setText(texts->nation);
    review.Laddress->setText(texts->address);
    review.Lidcode->setText(texts->number);
    review.Lbirthyear->setText(birth.year);
    review.Lbirthmonth->setText(birth.month);
    review.Lbirthday->setText(birth.day);
    review.Lsignyear->setText(issue.year);
    review.Lsignmonth->setText(issue.month);
    review.Lsignday->setText(issue.day);
    review.Lexpire->setText(years);
    // The type must be set before the fields are arranged, and the arranging must follow the
    // texts: it empties the fields this type hides, which would otherwise keep what was just put
    // in.
    review.DocType = type;
    review.ArrangeForDocType();
    if (review.exec() != QDialog::Accepted)
        return;

    ShowScannedDocument(review.Fields(), type);
}

// Expects fields that passed ScanReviewFailure, since the narrowing casts below rely on its
// ranges. The labels are set first, then the forms are filled from them, then the record is built
// and checked, and last the save is started or offered.
void TMainForm::ShowScannedDocument(const ScanReviewFields& f, int type)
{
    // Computed for every type but used in part. A passport's sign fields hold its end of validity
    // and its years are empty, so 2030, 5, 9 give the start 2030.05.09 and the end year 2030,
    // which become the shown date and ExpireEnd 20300509.
    const ScanValidity validity = ScanValidityOf(f.signYear, f.signMonth, f.signDay, f.expire);
    const bool male = f.sex == QStringLiteral("男") || f.sex == QStringLiteral("男性");

    Lname->setText(f.name);
    Lsex->setText(male ? QStringLiteral("男") : QStringLiteral("女"));
    Lnationality->setText(ShownScanNation(f.nation));
    Lbirthyear->setText(f.birthYear);
    Lbirthmonth->setText(TwoDigits(f.birthMonth));
    Lbirthday->setText(TwoDigits(f.birthDay));
    Laddress->setText(f.address);
    Lagency->setText(QStringLiteral(" "));
    if (type == 1) {
        Lexpire->setText(validity.text);
        Label6->setText(QStringLiteral("公民身份号码"));
    } else if (type == 2) {
        Lexpire->setText(QStringLiteral(" "));
        Label6->setText(QStringLiteral("公民身份号码"));
    } else {
        Lexpire->setText(validity.start);
        Label6->setText(QStringLiteral("证件号码"));
    }
    Lidcode->setText(f.idCode);
    ShowTip(QStringLiteral("扫描识别成功！"));

    // The portrait at the size of the photo frame, as photo.bmp.
    const QString folder = systemlayer::programFolder();
    const QImage portrait = LoadWorkImage(folder + QStringLiteral("photo_temp.bmp"));
    QImage photo;
    // Without a portrait the photo stays null: an error is shown, but the document is still
    // displayed and can still be saved.
    if (!portrait.isNull())
        photo = portrait.convertToFormat(QImage::Format_RGB888)
                    .scaled(102, 126, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (photo.isNull() || !SaveWorkBitmap(photo, folder + QStringLiteral("photo.bmp")))
        dialogs::message(this, QStringLiteral("加载图象失败!"), QStringLiteral("错误"), dialogs::Icon::Error);
    SetShownPhoto(photo);
    FillScannedCardForms(portrait, CardFormScale(screen() ? screen()->geometry().width() : 1024));

    Card = std::make_unique<CiDCard>();
    CiDCard& c = *Card;
    setUcs2Field(c.Name, f.name, ScanNameLimit(type));
    setUcs2Field(c.Address, f.address, 35);
    setUcs2Field(c.Agency, QStringLiteral(" "), 15);
    c.BirthYear = std::uint16_t(WholeInteger(f.birthYear));
    c.BirthMonth = std::uint8_t(WholeInteger(f.birthMonth));
    // A permit has no day of birth on the form, so the record holds 0.
    c.BirthDay = type == 2 ? 0 : std::uint8_t(WholeInteger(f.birthDay));
    c.Nationality = std::uint8_t(type == 1 ? ScanNationCode(f.nation) : 99);
    c.Sex = male ? 1 : 0;
    c.ExpireBegin = type == 1 ? validity.beginValue : 0;
    c.ExpireEnd = type == 1 ? validity.endValue
                  : type == 3 ? WholeInteger(QString::number(validity.endYear) + validity.month + validity.day)
                              : 0;
    const QByteArray number = f.idCode.left(18).toLatin1();
    std::memset(c.IdCode, 0, sizeof c.IdCode);
    std::memcpy(c.IdCode, number.constData(), size_t(std::min<qsizetype>(number.size(), 18)));
    // Set before the repeat test below, which measures from this time; SaveCard remembers the same
    // value.
    c.ReadTime = CurrentReadTime();
    c.SetPhotoFromBitmap(photo);

    // Cleared before the check and read only after it, for the tip here and for the colour in
    // SaveCard.
    c.InWatchList = 0;
    CheckWatchList();
    Expired = false;
    // Two dates of eight digits sort as text just as they do as dates. 20300509 is still valid on
    // that day and expired from 20300510; 0 means no end date is held, so the document is not
    // marked expired.
    if (c.ExpireEnd != 0
        && QString::number(c.ExpireEnd) < QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))) {
        Expired = true;
        SetLabelColour(Lexpire, Qt::red);
    }
    if (OnWatchList || Expired)
        BlinkTimer->start();

    if (AutoSave) {
        PrintButton->setEnabled(true);
        if (!SavedWithinInterval(c.IdCode, c.ReadTime)) {
            // The commands are not enabled on this path; SaveCard does that when it has finished.
            AutoSaveTimer->start();
        } else {
            // A repeat within the interval is not stored again, so the window and commands are
            // released at once.
            if (c.InWatchList) {
                SetTipColour(Qt::red);
                ShowTip(QStringLiteral("此证在核查名单内！"));
            } else {
                SetTipColour(TipNavy);
                ShowTip(QStringLiteral("读证成功，请重新放证"));
            }
            setEnabled(true);
            SetCommandsEnabled(true);
        }
    } else {
        SaveButton->setEnabled(true);
        PrintButton->setEnabled(true);
        setEnabled(true);
        SetCommandsEnabled(true);
    }
    LogShownCard();
}

void TMainForm::FillScannedCardForms(const QImage& portrait, double scale)
{
    // The forms take what the main window shows, and the portrait as scanned.
    const CardFieldTexts texts{Lname->text(),      Lsex->text(),     Lnationality->text(), Lbirthyear->text(),
                               Lbirthmonth->text(), Lbirthday->text(), Laddress->text(),     Lidcode->text(),
                               Lagency->text(),     Lexpire->text()};
    FillCardForms(texts, portrait, scale);
}

void TMainForm::ReadIdButtonClick()
{
    RunGuarded(this, [this] {
        // The button stays down in card-reading mode.
        ReadIdButton->setChecked(true);
        // Already in card mode: the press only keeps the button down, and the display and the
        // running search are left alone.
        if (DocumentType == 0)
            return;
        DocumentType = 0;
        FindCardTimer->start();
        ResumeCardFinding();
        ClearCardDisplay();
    });
}
