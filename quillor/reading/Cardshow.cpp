// The card on display: its fields, its photo, the marks of an expired card
// or a watch-list hit, and the empty display.
#include "Mainform.h"

#include "Carddisplay.h"
#include "Cidcard.h"
#include "Forms.h"
#include "Handlerguard.h"
#include "Kvodb.h"
#include "Photobackground.h"
#include "Workfiles.h"
#include "dialogs.h"
#include "history/History.h"
#include "gbk_qt.h"
#include "listing/Cardbackform.h"
#include "listing/Cardpage.h"
#include "listing/Codeform.h"
#include "listing/Iddetaildlg.h"
#include "programfolder.h"

#include <QDate>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

void TMainForm::FlattenPhotoBackground(QImage& bitmap)
{
    ::FlattenPhotoBackground(bitmap);
}

// Fills the labels, the photo and the card forms from one card, then gives the card its photo. The
// decoded photo file must already be in the program folder. A photo that cannot be loaded is
// reported, but the texts are still shown and Image1 is cleared.
void TMainForm::ShowCard(CiDCard* card)
{
    if (!card)
        return;
    const CardFieldTexts texts = CardDisplayTexts(*card);
    Lname->setText(texts.Name);
    Lsex->setText(texts.Sex);
    Lnationality->setText(texts.Nationality);
    Lbirthyear->setText(texts.BirthYear);
    Lbirthmonth->setText(texts.BirthMonth);
    Lbirthday->setText(texts.BirthDay);
    Laddress->setText(texts.Address);
    Lidcode->setText(texts.IdCode);
    Lagency->setText(texts.Agency);
    Lexpire->setText(texts.Expire);

    QImage photo = LoadDecodedPhoto(systemlayer::programFolder() + QStringLiteral("photo.bmp"));
    if (photo.isNull()) {
        dialogs::message(this, QStringLiteral("加载图象失败!"), QStringLiteral("错误"), dialogs::Icon::Warning);
    } else {
        FlattenPhotoBackground(photo);
    }
    // One transparent picture for the window and the card forms.
    const QImage picture = WithTransparentBackground(photo);
    SetShownPhoto(photo, picture);
    // Paints at once, so the card is visible before the forms are filled and control returns to
    // the event loop.
    repaint();

    // Without a screen the width counts as 1024, which CardFormScale caps from 1.0 to 0.7.
    SetCardFormContents(texts, picture, CardFormScale(screen() ? screen()->geometry().width() : 1024));
    // The card gets the flattened photo, not the transparent picture made for display.
    card->SetPhotoFromBitmap(photo);
}

void TMainForm::SetShownPhoto(const QImage& photo)
{
    SetShownPhoto(photo, WithTransparentBackground(photo));
}

// Keeps two images apart: photo is what Ctrl+C puts on the clipboard, picture is what the label
// shows. A null photo clears the label whatever picture holds.
void TMainForm::SetShownPhoto(const QImage& photo, const QImage& picture)
{
    ShownPhoto = photo;
    if (photo.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(picture));
}

void TMainForm::FillCardForms(const CardFieldTexts& texts, const QImage& photo, double scale)
{
    SetCardFormContents(texts, WithTransparentBackground(photo), scale);
}

// Stores the texts and the picture so that RefillCardForms can fill the forms again later without
// the card or its photo file.
void TMainForm::SetCardFormContents(const CardFieldTexts& texts, const QImage& picture, double scale)
{
    CardFormTexts = texts;
    CardFormPicture = picture;
    FillCardFormsWith(CardFormTexts, CardFormPicture, scale);
}

// Called before a card page is printed. It takes the scale from ScreenCardScale at that moment,
// not the one the forms were last filled with.
void TMainForm::RefillCardForms()
{
    FillCardFormsWith(CardFormTexts, CardFormPicture, ScreenCardScale());
}

// Clears the flag first, so a valid card does not inherit it from the previous one. The red colour
// is not taken back here; ClearCardDisplay does that.
void TMainForm::MarkExpiredCard()
{
    Expired = false;
    if (Card && ValidityEnded(Card->ExpireEnd, QDate::currentDate())) {
        Expired = true;
        SetLabelColour(Lexpire, Qt::red);
    }
}

// The two flags work in opposite senses: from equal values, the date is visible while the photo is
// hidden, and the other way round at the next tick. The timer can stop in either phase, which is
// why ClearCardDisplay makes both visible again.
void TMainForm::BlinkTimerTimer()
{
    RunGuarded(this, [this] {
        if (Expired) {
            ExpireBlinkToggled = !ExpireBlinkToggled;
            Lexpire->setVisible(!ExpireBlinkToggled);
        }
        if (OnWatchList) {
            PhotoBlinkToggled = !PhotoBlinkToggled;
            Image1->setVisible(PhotoBlinkToggled);
        }
    });
}

void TMainForm::SysTimerTimer()
{
    RunGuarded(this, [this] { TimeLabel->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))); });
}

// Brings the window back to the state before a card: marks, colours, buttons, photo and texts.
// CardFormTexts and CardFormPicture are not emptied and keep the last card's contents.
void TMainForm::ClearCardDisplay()
{
    LCardID->clear();
    for (QLabel* label : {Lname, Lsex, Lnationality, Lbirthyear, Lbirthmonth, Lbirthday, Laddress, Lidcode, Lagency, Lexpire})
        label->clear();
    Lexpire->setVisible(true);
    SetLabelColour(Lexpire, palette().color(QPalette::WindowText));
    BlinkTimer->stop();
    SetTipColour(TipNavy);
    Image1->setVisible(true);
    SetShownPhoto(QImage());
    BitBtn2->setEnabled(false);
    AddComboBox->setVisible(false);
    AddComboBox->clear();
    SaveButton->setEnabled(false);
    PrintButton->setEnabled(false);
    // Drops an automatic save that has not fired yet, as its card is released below.
    if (AutoSave)
        AutoSaveTimer->stop();
    // A null Card makes ReadAddTimerTimer return early and FormKeyDown ignore Ctrl+C.
    Card.reset();
    // An empty text makes PrintCardPage take the current time for the next two-sided card instead
    // of reusing this one's.
    ReadTimeText.clear();
}

void TMainForm::SetTipColour(const QColor& colour)
{
    SetLabelColour(TipLabel, colour);
}

// Changes a copy of the label's own palette, so its other colours and the other labels keep
// theirs.
void TMainForm::SetLabelColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void TMainForm::SetCardFontName(const QString& fontName)
{
    // An empty name leaves the fonts as they are.
    if (fontName.isEmpty())
        return;
    auto apply = [&fontName](QWidget* w) {
        // findChild gives null for a name the form does not have, and such an entry is skipped.
        if (!w)
            return;
        // Starting from the widget's present font keeps its size and weight; only the family
        // changes.
        QFont font = w->font();
        font.setFamily(fontName);
        w->setFont(font);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{Lname, Laddress, Lagency, Lsex, Lnationality, Lbirthyear,
                                                     Lbirthmonth, Lbirthday, Lidcode, Lexpire, AddComboBox})
        apply(w);
    // The history window's list and the record detail's labels, as far as those forms have them.
    if (HistoryForm)
        apply(HistoryForm->findChild<QWidget*>(QStringLiteral("RecsListView")));
    if (IDDetailDlg)
        for (const char* name : {"NameLabel", "AddressLabel", "AgencyLabel", "SexLabel", "FolkLabel", "Lbirthyear",
                                 "Lbirthmonth", "Lbirthday", "CodeLabel", "ExpireLabel", "NewAddrMemo"})
            apply(IDDetailDlg->findChild<QWidget*>(QString::fromLatin1(name)));
}
