/*
 * Draws a picture of the card on a painted sheet whenever the dialog is shown. PrintKind and
 * CardDocType must be set before that, since the show event starts the drawing. FormShow fills the
 * card forms, lays them out at the preview's scale and paints them into one bitmap.
 */
#include "Viewform.h"

#include "Cardpage.h"
#include "Codeform.h"
#include "Iddetaildlg.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "reading/Mainform.h"
#include "gbk_qt.h"
#include "reading/Placement.h"

#include <QPainter>
#include <QPixmap>

TViewForm::TViewForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CentreOnScreen(this);
}

void TViewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TViewForm::DrawPaperFrame()
{
    const int w = Image1->width();
    const int h = Image1->height();
    QImage sheet(w, h, QImage::Format_RGB32);
    sheet.fill(palette().color(QPalette::Window));
    QPainter p(&sheet);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w, h);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::black);
    // Reaches past the image and is clipped; the white sheet drawn next covers all but a strip at
    // the right and bottom.
    p.drawRect(10, 10, w, h);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.setBrush(Qt::white);
    p.drawRect(5, 5, w - 10, h - 10);
    p.end();
    Image1->setPixmap(QPixmap::fromImage(sheet));
}

void TViewForm::FormShow()
{
    Image2->clear();
    DrawPaperFrame();
    // An Image2 width of 507 gives 0.5.
    const double s = Image2->width() * (1.0 / 1014);
    // Kind 2 previews the record detail's record, any other kind the main window's card.
    const bool detail = PrintKind == 2 && IDDetailDlg;
    if (detail)
        IDDetailDlg->FillCardForms();
    else if (MainForm)
        MainForm->RefillCardForms();
    LayoutCardForms(s);
    QString validity;
    if (CardDocType == Passport) {
        if (detail)
            validity = gbk::decode(gbk::encode(IDDetailDlg->ExpireLabel->text()));
        else if (MainForm)
            validity = MainForm->Lexpire->text();
    }
    SetFaceCaptions(CardDocType, validity);
    QImage bitmap = NewCardBitmap();
    PaintCardFace(bitmap, 0);
    // These two types get their back below the face: a panel height of 200 puts it at 220.
    if (CardDocType == ChipCard || CardDocType == FirstGenerationCard)
        PaintCardBack(bitmap, int(FacePanelHeight() * 1.1));
    TIDDetailDlg::ClearCardFrame(bitmap);
    Image2->setPixmap(QPixmap::fromImage(bitmap));
    // Puts the screen scale back, as the preview's would otherwise stay in force.
    LayoutCardForms(ScreenCardScale());
}
