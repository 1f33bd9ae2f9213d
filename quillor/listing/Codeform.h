#pragma once
// The card face form, painted into images, never shown. Panel1 is the
// card: its size follows the form-size rule, its client area being the
// form's client area.
#include "ui_CardForm.h"

#include <QWidget>

class TCardForm : public QWidget, public Ui::TCardForm {
    Q_OBJECT
public:
    explicit TCardForm(QWidget* parent = nullptr);

    // Sizes the form and places, sizes and sets the font of every face
    // control for the scale.
    void LayoutCard(double s);
    // Labels size themselves to their text; the address wraps in its width.
    void FitLabels();

    // The form's outer size as the layout computes it (caption and frame
    // included); the widget itself is the client area.
    int FormWidth = 0;
    int FormHeight = 0;
};

// The caption bar and frame of a card form's window, which the form size
// includes and the client area does not.
inline constexpr int CardCaptionHeight = 19;
inline constexpr int CardFrameWidth = 3;

// Form size for scale s: width 1014 s + 10, height (670 - C) s + C.
int CardFormWidth(double s);
int CardFormHeight(double s);
// Sizes a card form for the scale: the form is its client area, the panel
// and its background fill it, the panel's font is a cell height of 34 s.
// Sets the form's outer width and height.
void SizeCardForm(QWidget* form, QFrame* panel, QLabel* background, double s, int& formWidth, int& formHeight);
// A design value times the scale in extended precision, truncated toward
// zero: with the double nearest 0.7 (just below it), -40 gives -27.
inline int Scaled(double design, double s) { return int(static_cast<long double>(design) * static_cast<long double>(s)); }
