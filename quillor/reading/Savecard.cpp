// Saving the card on display: by hand or automatically, with the record
// limit, the saved-ID list and the JPEG exports.
#include "Mainform.h"

#include "Cidcard.h"
#include "Forms.h"
#include "Handlerguard.h"
#include "Jpegexport.h"
#include "Kvodb.h"
#include "listing/Cardpage.h"
#include "programfolder.h"
#include "settings/Setdlg.h"

#include <QImage>
#include <QTimer>

namespace {

QString storedText(bool scanned, bool listed)
{
    if (!listed)
        return QStringLiteral("保存成功，请重新放卡!");
    return scanned ? QStringLiteral("保存成功!此证在核查名单内！") : QStringLiteral("保存成功！此证在核查名单内！");
}

QString notStoredText(bool listed)
{
    return listed ? QStringLiteral("保存失败!此证在核查名单内！") : QStringLiteral("保存到数据库失败!");
}

} // namespace

// Both ends of the interval count: with 5 minutes and a save read at 1000, reads from 1000 to 1300
// are within it and 1301 is not. ShowScannedDocument asks this before it starts the automatic
// save. SaveCard does not ask, so a manual save can store the same ID again.
bool TMainForm::SavedWithinInterval(const char* idCode, std::int32_t readTime) const
{
    return SavedIdList.SavedWithinInterval(idCode, readTime, SaveIntervalMinutes);
}

void TMainForm::RememberSavedId(const char* idCode, std::int32_t readTime)
{
    SavedIdList.RememberSavedId(idCode, readTime);
}

void TMainForm::SaveBitBtnClick()
{
    RunGuarded(this, [this] { SaveCard(true); });
}

void TMainForm::AutoSaveIdCard()
{
    RunGuarded(this, [this] { SaveCard(false); });
}

void TMainForm::SaveCard(bool manual)
{
    if (!manual)
        SetCommandsEnabled(false);
    if (Card) {
        if (manual) {
            SetCommandsEnabled(false);
            setEnabled(false);
        }
        SetTipColour(TipNavy);
        // At the limit nothing is stored or remembered, yet the JPEG exports below still run.
        if (RecordCount >= MaxRecords) {
            ShowTip(QStringLiteral("记录数超过上限，不保存"));
        } else {
            const bool listed = Card->InWatchList != 0;
            bool stored = false;
            {
                // The inner block ends the database object's life before any tip is shown.
                TKVODB db;
                stored = DocumentType != 0 ? db.AddScanRecord(*Card, DocumentType) : db.AddCardRecord(*Card);
            }
            if (listed)
                SetTipColour(Qt::red);
            if (stored) {
                // The count moves with each stored record, so the limit test needs no query. A
                // failed save is neither counted nor remembered, which leaves the ID open to the
                // next automatic save.
                ++RecordCount;
                ShowTip(storedText(DocumentType != 0, listed));
                RememberSavedId(Card->IdCode, Card->ReadTime);
            } else {
                ShowTip(notStoredText(listed));
            }
        }
        ExportJpegFiles();
    }
    if (manual) {
        SaveButton->setEnabled(false);
        setEnabled(true);
    } else {
        // Stopped with or without a card, so that the timer does not fire again for a document
        // already handled.
        AutoSaveTimer->stop();
    }
    SetCommandsEnabled(true);
}

void TMainForm::ExportJpegFiles()
{
    if (SetDlg->IDCheckBox->isChecked()) {
        const int quality = SetDlg->CompressQualityTrackBar->value();
        bool written = false;
        // A scan exports ID01.bmp, the page file ScanDocument works with; a card read takes its
        // image from the refilled card forms instead.
        if (DocumentType != 0) {
            const QImage page(systemlayer::programFolder() + QStringLiteral("ID01.bmp"));
            written = SaveNumberedImageJpeg(page, SetDlg->DirectoryEdit->text(), Lidcode->text(), quality, false);
        } else {
            const QString folder = TrimmedText(SetDlg->DirectoryEdit->text());
            // The folder comes first: when it cannot be made, no image is built and the failure
            // tip follows.
            written = MakeFolder(folder) && SaveCardImageJpeg(folder, quality);
        }
        if (!written)
            ShowTip(QStringLiteral("证件信息图片保存失败!"));
    }
    if (SetDlg->PhotoCheckBox->isChecked() && !SavePhotoJpeg())
        ShowTip(QStringLiteral("照片信息图片保存失败!"));
}

bool TMainForm::SaveCardImageJpeg(const QString& folder, int quality)
{
    return SaveNumberedImageJpeg(CardImageBitmap(), folder, Lidcode->text(), quality, true);
}

QImage TMainForm::CardImageBitmap()
{
    RefillCardForms();
    return CardImageForJpeg();
}

bool TMainForm::SavePhotoJpeg()
{
    // Stays None when neither button is checked.
    PhotoFileMode mode = PhotoFileMode::None;
    if (SetDlg->RadioButton8->isChecked())
        mode = PhotoFileMode::OneFile;
    else if (SetDlg->RadioButton9->isChecked())
        mode = PhotoFileMode::ByNumber;
    return SavePhotoJpegFile(ShownPhoto, mode, SetDlg->PhotoDirectoryEdit->text(), SetDlg->PhotoDirectorySNEdit->text(),
                             Lidcode->text());
}
