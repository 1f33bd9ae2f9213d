#pragma once
// The record detail dialog of the history list: one stored record shown the
// way the main window shows a card, beside its row; Ctrl+C copies a field,
// the birth date, the photo or the whole record.
#include "ui_IDDetailDlg.h"

#include <QDialog>
#include <QImage>
#include <QString>

namespace database {
class Dataset;
}

// The 读证时间 of the record last loaded, as text; the card page prints it.
extern QString DetailReadTime;

// The dialog's texts of one record, and the document type it was shown as.
struct DetailTexts {
    int DocType = 0;
    QString NumberCaption; // 公民身份号码, or 证件号码 for a passport
    QString Name, Sex, Folk, BirthYear, BirthMonth, BirthDay, Address, Code, Agency, Expire;
    QString ReadTime;
    QStringList NewAddresses; // up to the first empty one
};

// The texts of the current record of a record query. docType 0 for a chip
// card, -1 to take the scanned record's own 证件类型 (0 when it has none).
// A value that does not convert shows " ".
DetailTexts RecordDetailTexts(const database::Dataset& record, int docType);

// The memo text of the new addresses; empty when there is none.
QString NewAddressText(const QStringList& addresses);

// The whole record as the clipboard gets it.
QString RecordClipboardText(const DetailTexts& texts);

// Where the dialog goes beside a row: below it when it fits in the list,
// else above it when there is room, else centred on the window. rowTop is
// the row's top in the list, listTop the list's top on the screen.
int DetailDialogTop(int rowTop, int dialogHeight, int listHeight, int listTop, int windowTop, int windowHeight);

class QImage;
class QPainter;

class TIDDetailDlg : public QDialog, public Ui::TIDDetailDlg {
    Q_OBJECT
public:
    explicit TIDDetailDlg(QWidget* parent = nullptr);

    bool PagePrinted = false;
    int DocType = 0; // 0 chip card, -1 scanned (then the record's type after loading)
    QImage Photo;    // the photo shown, without its transparency
    QImage CardPhoto; // the photo as PhotoImage shows it, for the card forms

    // Fills the dialog from the current record and shows it beside the
    // selected row of the history list.
    void LoadRecord(const database::Dataset& record);
    void CloseBitBtnClick();
    void NewAdrBitBtnClick();
    // "打印": the print dialog for the record's card, then its pages.
    void PrintBltClick();
    // The dialog's record into both card forms, laid out at the screen scale.
    void FillCardForms();
    // One card page of the record on the printer's current page.
    void PrintCard();
    // Ctrl+C: what lies under the mouse in DetailPanel goes to the clipboard.
    void CopyUnderMouse();
    // The detail photo's own flattening: x 0-101, y 0-125, limit 600000.
    static void FlattenPhotoBackground(QImage& bitmap);
    // Card images, shared with the main window (Iddetailprint.cpp).
    // Stretches the whole bitmap onto the device rectangle.
    static void PrintBitmap(QPainter& canvas, int left, int top, int width, int height, const QImage& bitmap);
    // Paints the frame and the band between face and back in the colour of
    // the top-left pixel: 1 pixel wide below 600 pixels of width, else 2.
    static void ClearCardFrame(QImage& bitmap);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowTexts(const DetailTexts& texts);
    void ShowPhoto(const QByteArray& bytes);
    void PlaceBesideRow();
};
