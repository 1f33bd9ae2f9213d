/*
 * Turns one card's data into a bitmap of face and back, for the printed page or for a saved image.
 * The global forms CardForm and CardBackForm are the shared state: they must exist first, and the
 * texts put into them stay there for the painting calls. Painting lays the forms out at the wanted
 * scale, sets the captions, then renders the panels into a bitmap. A layout changes both forms, so
 * each painting path does its own before it reads the panel's size.
 */
#include "Cardpage.h"

#include "Cardbackform.h"
#include "Cardfont.h"
#include "Codeform.h"
#include "Iddetaildlg.h"
#include "reading/Carddisplay.h"
#include "reading/Forms.h"
#include "gbk_qt.h"
#include "printer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

double ScreenCardScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return CardFormScale(screen ? screen->geometry().width() : 1024);
}

void LayoutCardForms(double scale)
{
    CardForm->LayoutCard(scale);
    CardBackForm->LayoutCard(scale);
}

void FillCardFormsWith(const CardFieldTexts& texts, const QImage& picture, double scale)
{
    // The texts before the layout, which then measures every label once.
    CardForm->Lname->setText(texts.Name);
    CardForm->Lsex->setText(texts.Sex);
    CardForm->Lnationality->setText(texts.Nationality);
    CardForm->Lbirthyear->setText(texts.BirthYear);
    CardForm->Lbirthmonth->setText(texts.BirthMonth);
    CardForm->Lbirthday->setText(texts.BirthDay);
    CardForm->Laddress->setText(texts.Address);
    // The number and the validity are 8-bit labels.
    CardForm->Lidcode->setText(gbk::decode(gbk::encode(texts.IdCode)));
    CardBackForm->Lagency->setText(texts.Agency);
    CardBackForm->Lexpire->setText(gbk::decode(gbk::encode(texts.Expire)));
    LayoutCardForms(scale);
    CardForm->Image2->clear();
    CardForm->Image2->setPicture(picture);
}

int FacePanelHeight()
{
    return CardForm->Panel1->height();
}

QImage NewCardBitmap()
{
    // With a panel 400 high the bitmap is 840 high, so a back placed at 1.1 heights, 440, ends
    // exactly at its bottom.
    QImage bitmap(CardForm->Panel1->width(), int(FacePanelHeight() * 2.1), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    return bitmap;
}

namespace {

void paintPanel(QWidget* panel, QImage& bitmap, int y)
{
    QPainter painter(&bitmap);
    // DrawChildren alone leaves out the panel's own background, so the bitmap stays visible where
    // no child paints.
    panel->render(&painter, QPoint(0, y), QRegion(), QWidget::DrawChildren);
}

} // namespace

void PaintCardFace(QImage& bitmap, int y)
{
    // Captions may have been set after the layout, as PaintCardPage does, so the labels are
    // measured again here.
    CardForm->FitLabels();
    paintPanel(CardForm->Panel1, bitmap, y);
}

void PaintCardBack(QImage& bitmap, int y)
{
    CardBackForm->FitLabels();
    paintPanel(CardBackForm->Panel1, bitmap, y);
}

void SetFaceCaptions(int docType, const QString& validity)
{
    const bool passport = docType == Passport;
    CardForm->Label6->setText(passport ? QStringLiteral("证件号码") : QStringLiteral("公民身份号码"));
    CardForm->Label10->setText(QStringLiteral("有效期限"));
    CardForm->Label11->setText(passport ? validity : QString());
    CardForm->Label10->setVisible(passport);
    CardForm->Label11->setVisible(passport);
}

CardPageGeometry CardPageRect(int dpiX, int dpiY, int paperWidth)
{
    CardPageGeometry g;
    // The factors are 54 mm and 86 mm in inches. At 300 dpi the card is 637 high and 1015 wide
    // after truncation; on paper 2480 wide, left is 732, top 60 and the image height 1337.
    g.cardHeight = int(dpiY * 2.125984251968504);
    g.cardWidth = int(dpiX * 3.385826771653543);
    // A sheet narrower than the card starts the card at the printable edge.
    g.left = std::max((paperWidth - g.cardWidth) / 2, 0);
    g.top = dpiX * 60 / 300;
    g.imageHeight = int(g.cardHeight * 2.1);
    return g;
}

void PaintCardPage(QPainter& canvas, int dpiX, int dpiY, int paperWidth, const CardPageContent& content)
{
    // The export lays the forms out at its own scale; the page is made at the screen's.
    const double scale = ScreenCardScale();
    LayoutCardForms(scale);
    SetFaceCaptions(content.docType, content.validity);
    const CardPageGeometry g = CardPageRect(dpiX, dpiY, paperWidth);
    const int h = FacePanelHeight();
    QImage bitmap = NewCardBitmap();
    PaintCardFace(bitmap, 25);
    if (content.docType == ChipCard || content.docType == FirstGenerationCard) {
        // Fixed tops that suit the screen-scale back.
        CardBackForm->Lexpire->move(CardBackForm->Lexpire->x(), 377);
        CardBackForm->Lagency->move(CardBackForm->Lagency->x(), 320);
        PaintCardBack(bitmap, int(h * 1.1));
        // Opened after PaintCardBack, which uses a painter of its own: an image takes one active
        // painter at a time.
        QPainter p(&bitmap);
        p.setFont(CardFont(ReadTimeFace, 24));
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, bitmap.width(), 25), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("读证时间：") + content.readTime);
    } else if (content.docType == Passport) {
        QPainter p(&bitmap);
        QFont font = p.font();
        // At scale 0.7, -23.8 truncates to -23 and gives 23 pixels; the lower bound is there
        // because a pixel size must be above 0.
        font.setPixelSize(std::max(1, -int(-34 * scale)));
        p.setFont(font);
        p.setPen(Qt::black);
        // drawText takes the baseline, so adding the ascent puts the text's top at 1.05 panel
        // heights.
        p.drawText(QPoint(0, int(h * 1.05) + QFontMetrics(font).ascent()),
                   QStringLiteral("有效期限    ") + content.validity);
    }
    TIDDetailDlg::PrintBitmap(canvas, g.left, g.top, g.cardWidth, g.imageHeight, bitmap);
}

void PrintCardPage(const CardPageContent& content)
{
    QPrinter& printer = printing::printer();
    PaintCardPage(printing::canvas(), printer.logicalDpiX(), printer.logicalDpiY(),
                  printer.paperRect(QPrinter::DevicePixel).toRect().width(), content);
}

bool PrintCardJob(int copies, bool& pagePrinted, const std::function<void()>& printPage)
{
    pagePrinted = false;
    if (!printing::usable() || !printing::beginJob(QStringLiteral("证件详细信息打印")))
        return false;
    for (int i = 0; i < copies; ++i) {
        // The flag is the caller's variable, set from inside printPage. Three copies that each
        // print get two page breaks; until a call has set it, no break is made.
        if (pagePrinted)
            printing::newPage();
        printPage();
    }
    printing::endJob();
    return true;
}

QImage CardImageForJpeg()
{
    LayoutCardForms(0.32);
    SetFaceCaptions(ChipCard, QString());
    QImage bitmap = NewCardBitmap();
    PaintCardFace(bitmap, 0);
    // For a panel 204 high the bitmap is 428 high, which a back starting at 224 just fills.
    PaintCardBack(bitmap, FacePanelHeight() + 20);
    TIDDetailDlg::ClearCardFrame(bitmap);
    LayoutCardForms(ScreenCardScale());
    return bitmap;
}
