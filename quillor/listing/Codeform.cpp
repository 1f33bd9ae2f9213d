/*
 * Lays out the card form at a scale s. LayoutCard first has SizeCardForm set the form, the panel
 * and its background, then gives the labels their fonts and scaled positions, and ends in
 * FitLabels, which measures them. Fonts must be set before that measuring, and positions do not
 * change in it, so FitLabels can be called again after new texts.
 */
#include "Codeform.h"

#include "Cardbackgrounds.h"
#include "Cardfont.h"

#include <QPixmap>

int CardFormWidth(double s)
{
    return Scaled(1014, s) + 10;
}

// The caption is taken out before scaling and added back whole. At s = 0.5: 651 gives 325, plus 19
// makes 344.
int CardFormHeight(double s)
{
    return Scaled(670 - CardCaptionHeight, s) + CardCaptionHeight;
}

void SizeCardForm(QWidget* form, QFrame* panel, QLabel* background, double s, int& formWidth, int& formHeight)
{
    formWidth = CardFormWidth(s);
    formHeight = CardFormHeight(s);
    // The order matters: the panel takes the form's new rectangle, and the background takes what
    // the panel's frame then leaves.
    form->resize(formWidth - 2 * CardFrameWidth, formHeight - CardCaptionHeight - 2 * CardFrameWidth);
    panel->setGeometry(form->rect());
    background->setGeometry(panel->contentsRect());
    panel->setFont(CardFont(panel->font().family(), Scaled(34, s)));
}

TCardForm::TCardForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    Image1->setPixmap(QPixmap::fromImage(CardFaceBackground()));
}

void TCardForm::LayoutCard(double s)
{
    SizeCardForm(this, Panel1, Image1, s, FormWidth, FormHeight);

    struct Place { QLabel* label; int height; int left; int top; };
    const Place places[] = {
        {Label1, -34, 78, 106},  {Lname, -38, 193, 106},        {Label2, -34, 78, 186},
        {Lsex, -38, 193, 186},   {Label3, -34, 293, 186},       {Lnationality, -38, 402, 186},
        {Label4, -34, 78, 266},  {Lbirthyear, -38, 193, 266},   {Label7, -34, 296, 266},
        {Lbirthmonth, -38, 344, 266}, {Label8, -38, 402, 266},  {Lbirthday, -38, 464, 266},
        {Label9, -34, 525, 266}, {Label5, -34, 78, 356},        {Laddress, -38, 193, 354},
        {Label6, -38, 86, 535},  {Label10, -38, 86, 491},       {Label11, -38, 360, 491},
        {Lidcode, -44, 360, 527},
    };
    for (const Place& p : places) {
        p.label->setFont(CardFont(p.label == Lidcode ? CardNumberFace : CardFace, Scaled(p.height, s)));
        p.label->move(Scaled(p.left, s), Scaled(p.top, s));
        if (p.label == Laddress)
            Laddress->resize(Scaled(464, s), Scaled(171, s));
    }
    Image2->resize(Scaled(330, s), Scaled(366, s));
    Image2->move(Scaled(700, s), Scaled(106, s));
    FitLabels();
}

void TCardForm::FitLabels()
{
    for (QLabel* label : {Label1, Lname, Label2, Lsex, Label3, Lnationality, Label4, Lbirthyear, Label7, Lbirthmonth,
                          Label8, Lbirthday, Label9, Label5, Label6, Label10, Label11, Lidcode})
        label->resize(label->sizeHint());
    // The width set by LayoutCard stays, and a height of -1, Qt's answer for none, becomes 0.
    Laddress->resize(Laddress->width(), std::max(Laddress->heightForWidth(Laddress->width()), 0));
}
