#pragma once
// The card images: the card bitmap (face over back) painted from the card
// forms, and the card page printed at card size, 86 x 54 mm, centred
// across the sheet with the read-time line above the face.
#include <QImage>
#include <QString>

#include <functional>

class QPainter;
struct CardFieldTexts;

// The screen card scale: the primary screen's width / 1024, at most 0.7.
double ScreenCardScale();
// Lays both card forms out at the scale.
void LayoutCardForms(double scale);

// Puts one card into both forms laid out at the scale: the texts (the
// number and the validity as 8-bit text) and the picture as given.
void FillCardFormsWith(const CardFieldTexts& texts, const QImage& picture, double scale);

// A white bitmap as wide as the face panel and trunc(2.1 x its height) high.
QImage NewCardBitmap();
int FacePanelHeight();
void PaintCardFace(QImage& bitmap, int y);
void PaintCardBack(QImage& bitmap, int y);

// Document types of a card.
enum CardDocType { ChipCard = 0, FirstGenerationCard = 1, DrivingPermit = 2, Passport = 3 };
// The face captions for the type: a passport shows "证件号码" and its
// validity row, every other card "公民身份号码" without it.
void SetFaceCaptions(int docType, const QString& validity);

// Where the card goes on a sheet, in device units.
struct CardPageGeometry {
    int cardWidth = 0;   // 86 mm
    int cardHeight = 0;  // 54 mm
    int left = 0;        // centred; never left of the printable area
    int top = 0;         // a fifth of an inch, from the horizontal resolution
    int imageHeight = 0; // the bitmap is 2.1 face heights tall
};
CardPageGeometry CardPageRect(int dpiX, int dpiY, int paperWidth);

struct CardPageContent {
    int docType = ChipCard;
    QString readTime; // after "读证时间：" on chip and first-generation cards
    QString validity; // below the face of a passport
};
// Paints one card page of what the card forms hold onto the canvas. The
// forms are laid out at the screen scale first, and left so.
void PaintCardPage(QPainter& canvas, int dpiX, int dpiY, int paperWidth, const CardPageContent& content);

// The card page on the printer's current page; only inside a print job.
void PrintCardPage(const CardPageContent& content);
// One job titled "证件详细信息打印" of that many pages, each printed by
// printPage, which sets pagePrinted; a new page before each page after the
// first. False, and nothing printed, when no printer takes the job.
bool PrintCardJob(int copies, bool& pagePrinted, const std::function<void()>& printPage);

// The card image of a saved chip-card read: both forms at scale 0.32, the back 20
// pixels below the face, the frame lines blanked. The forms are laid out
// at the screen scale again afterwards.
QImage CardImageForJpeg();
