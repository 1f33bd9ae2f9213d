#pragma once
// The record detail dialog of the history list.
#include "ui_IDDetailDlg.h"

#include <QDialog>

class QImage;
class QPainter;

class TIDDetailDlg : public QDialog, public Ui::TIDDetailDlg {
    Q_OBJECT
public:
    explicit TIDDetailDlg(QWidget* parent = nullptr);

    // Card images, shared with the main window (Iddetailprint.cpp).
    // Stretches the whole bitmap onto the device rectangle.
    static void PrintBitmap(QPainter& canvas, int left, int top, int width, int height, const QImage& bitmap);
    // Paints the frame and the band between face and back in the colour of
    // the top-left pixel: 1 pixel wide below 600 pixels of width, else 2.
    static void ClearCardFrame(QImage& bitmap);
};
