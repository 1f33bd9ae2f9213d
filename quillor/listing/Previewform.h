#pragma once
// The list print preview: one page at a time, drawn by the list's own page
// drawing on a bitmap that stands for the sheet, with paging, zoom in steps
// of 2 pixels of font height, a printer change and printing at once with
// the print dialog's settings.
#include "ui_PreviewForm.h"

#include <QDialog>
#include <QImage>

class ListPrinter;

class TPreviewForm : public QDialog, public Ui::TPreviewForm {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    ListPrinter* List = nullptr; // the list shown, set before every opening

    int CurrentPage = 1;
    int PageCount = 0;
    int ZoomStep = 0;
    int HalfFontHeight = 0;
    // The font height of the page last drawn, in preview pixels.
    int DrawnFontHeight = 0;

    // 2 fit to the scroll box's width, 3 real size.
    void SizeImage(int mode);
    void RenderCurrentPage();
    void DrawPage(QImage& bitmap);
    void DrawPaperFrame(QImage& bitmap);
    // The page last rendered, as Image1 shows it.
    const QImage& PageImage() const { return page_; }

    void ZoomToHeightClick();
    void ZoomToWeightClick();
    void ZoomToRealClick();
    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void PrintSetupClick();
    void PrintClick();
    void ExitButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void FitImage(bool lastPageRule = false);
    void ToPreviewUnits();
    void CountPages();
    void SetZoomButtons();
    void SetPageButtons();
    void WriteStatus();
    void ScrollToTop();
    void PlaceImage(int width, int height, bool clampLeft);
    void ShowPage(int page, bool lastPageRule = false);

    QImage page_;
};
