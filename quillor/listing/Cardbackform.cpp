/*
 * Lays the agency and validity labels over the card back's picture, using that picture's pixel
 * positions times the scale.
 */
#include "Cardbackform.h"

#include "Cardbackgrounds.h"
#include "Cardfont.h"
#include "Codeform.h"

#include <QPixmap>

TCardBackForm::TCardBackForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    Image1->setPixmap(QPixmap::fromImage(CardBackBackground()));
}

void TCardBackForm::LayoutCard(double s)
{
    SizeCardForm(this, Panel1, Image1, s, FormWidth, FormHeight);
    Lagency->setFont(CardFont(CardFace, Scaled(-40, s)));
    Lagency->move(Scaled(385, s), Scaled(449, s));
    Lexpire->setFont(CardFont(CardFace, Scaled(-40, s)));
    Lexpire->move(Scaled(385, s), Scaled(528, s));
    // Comes after the fonts are set, because a label's size hint is measured with its current
    // font.
    FitLabels();
}

void TCardBackForm::FitLabels()
{
    for (QLabel* label : {Lagency, Lexpire})
        label->resize(label->sizeHint());
}
