/*
 * Shows a list page as a bitmap while sharing the list's print state with the print job. Opening
 * fits the sheet image, counts the pages, turns the font height from printer units into preview
 * pixels and renders; closing lays the list out in printer units again. Paging and zooming first
 * return Image1 to its unzoomed size with FitImage, because DrawPage scales whatever size it finds
 * there. List must already be laid out for the printer when the form opens, since FormShow only
 * converts the font height.
 */
#include "Previewform.h"

#include "Listprint.h"
#include "Toprintdlg.h"
#include "dialogs.h"
#include "printer.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Cuts the fraction off instead of rounding: 857.9 becomes 857.
int toUnit(double v) { return int(v); }

} // namespace

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    Image1->setAlignment(Qt::AlignCenter);
    // Wheel events arrive at the viewport, not at the scroll box itself, so the filter sits there.
    ScrollBox1->viewport()->installEventFilter(this);
    const std::pair<QToolButton*, void (TPreviewForm::*)()> handlers[] = {
        {ZoomToHeight, &TPreviewForm::ZoomToHeightClick}, {ZoomToWeight, &TPreviewForm::ZoomToWeightClick},
        {ZoomToReal, &TPreviewForm::ZoomToRealClick},     {FirstPage, &TPreviewForm::FirstPageClick},
        {PrevPage, &TPreviewForm::PrevPageClick},         {NextPage, &TPreviewForm::NextPageClick},
        {LastPage, &TPreviewForm::LastPageClick},         {PrintSetup, &TPreviewForm::PrintSetupClick},
        {Print, &TPreviewForm::PrintClick},               {ExitButton, &TPreviewForm::ExitButtonClick},
    };
    // The handler is copied into the lambda, which outlives this loop and the local table.
    for (const auto& [button, handler] : handlers)
        connect(button, &QToolButton::clicked, this, [this, h = handler] { RunGuarded(this, [this, h] { (this->*h)(); }); });
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TPreviewForm::done(int result)
{
    // The list is put back before QDialog::done ends the dialog, so code that continues after the
    // dialog finds it restored.
    RunGuarded(this, [this] { FormClose(); });
    QDialog::done(result);
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        // Five pixels per wheel event, down when the wheel turns towards the user.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        ScrollBox1->setFocus();
        QScrollBar* bar = ScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 5 : -5));
        // Answering true keeps the scroll area from scrolling a second time for the same event.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPreviewForm::ScrollToTop()
{
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TPreviewForm::PlaceImage(int width, int height, bool clampLeft)
{
    Image1->resize(width, height);
    const int boxWidth = ScrollBox1->width();
    // A sheet lower than the box is centred in its whole width; a taller one leaves room for the
    // vertical scroll bar. In a box 900 wide with a 17 pixel bar, a tall image 862 wide starts at
    // (900 - 17 - 862) / 2 = 10.
    int left = height < ScrollBox1->height() - 4
                   ? (boxWidth - width) / 2
                   : (boxWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - width) / 2;
    // A zoomed sheet wider than the box would get a negative left, and its left edge could not be
    // scrolled to.
    if (clampLeft)
        left = std::max(0, left);
    Image1->move(left, 0);
    ScrollBoxContent->resize(std::max(ScrollBox1->viewport()->width(), left + width), height);
}

void TPreviewForm::SizeImage(int mode)
{
    QPrinter& p = printing::printer();
    const double pw = p.width(), ph = p.height(), dx = p.logicalDpiX(), dy = p.logicalDpiY();
    const QScreen* s = screen();
    const QSizeF mm = s->physicalSize();
    const QRect px = s->geometry();
    // Screen pixels per inch from the physical size: 1920 pixels over 508 mm give 96.
    const int sx = toUnit(px.width() * 2.54 / mm.width() * 10);
    const int sy = toUnit(px.height() * 2.54 / mm.height() * 10);
    // The real-size sheet in screen pixels (the factor is 40/37).
    const int m = toUnit(pw * (sx / dx * 1.081081081081081));
    const int l = toUnit(ph * (sy / dy * 1.081081081081081));
    const double r = double(m) / l;
    if (mode == 3) {
        PlaceImage(m + 5, l + 5, false);
    } else {
        // The sheet's proportions are kept without the 5 extra pixels that DrawPaperFrame uses for
        // its offset. With the 857 by 1213 sheet and a box 800 wide, the image is 750 by 1059.
        const int w = ScrollBox1->width() - 50;
        PlaceImage(w, toUnit((w - 5) / r + 5), false);
    }
}

void TPreviewForm::FitImage(bool lastPageRule)
{
    // The real size is tried first and its result measured. An image 862 wide in a box of 900
    // exceeds 850 and is fitted to the width, but stays at real size under lastPageRule.
    SizeImage(3);
    if (Image1->width() > ScrollBox1->width() - (lastPageRule ? 0 : 50))
        SizeImage(2);
}

void TPreviewForm::DrawPaperFrame(QImage& bitmap)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(5, 5), QPoint(w, h)));
    p.setPen(QPen(QColor(128, 128, 128), 2));
    // The white brush is still set, so this rectangle covers the black one except for a strip at
    // the right and bottom; the order of the two matters.
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 5, h - 5)));
}

void TPreviewForm::DrawPage(QImage& bitmap)
{
    // The unzoomed height in preview pixels. It is also the divisor below, so it must not be 0.
    const double f0 = List->PrintFontHeight;
    const int t = toUnit(f0);
    const bool oddPositive = t > 0 && t % 2 != 0;
    // Half the whole-pixel height, rounded up: 13.4 gives 7 and 12 gives 6. The zoom limits are
    // counted from it.
    HalfFontHeight = t / 2 + (oddPositive ? 1 : 0);
    if (ZoomStep <= -HalfFontHeight)
        ZoomStep = 2 - HalfFontHeight;
    // An odd height is raised by one before the steps are added. From 13.4, step 0 draws at 14,
    // step 1 at 16 and step -5 at 4.
    const int b = oddPositive ? toUnit(f0 + 1 + 2 * ZoomStep) : toUnit(f0 + 2 * ZoomStep);
    // The sheet grows by the same ratio as the font, so the page layout keeps its proportions: 862
    // wide at 13.4 drawn at 14 gives 857 * 14 / 13.4 + 5, cut to 900.
    const int w = toUnit((Image1->width() - 5) * b / f0 + 5);
    const int h = toUnit((Image1->height() - 5) * b / f0 + 5);
    bitmap = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    // This resizes Image1 to the zoomed sheet. Another DrawPage without FitImage in between would
    // apply the zoom twice.
    PlaceImage(bitmap.width(), bitmap.height(), true);
    DrawnFontHeight = b;
    List->PrintFontHeight = b;
    DrawPaperFrame(bitmap);
    {
        // The block ends the painter before the caller copies the bitmap.
        QPainter canvas(&bitmap);
        canvas.setFont(ListPrintFont(List->PrintFaceName(), b));
        canvas.setPen(Qt::black);
        List->DrawPrintPage(canvas, CurrentPage - 1, bitmap.width());
    }
    // The next zoom step must start from the unzoomed height, not from the one just drawn.
    List->PrintFontHeight = f0;
}

void TPreviewForm::RenderCurrentPage()
{
    Image1->clear();
    QImage bitmap;
    DrawPage(bitmap);
    page_ = bitmap;
    Image1->setPixmap(QPixmap::fromImage(page_));
    WriteStatus();
}

void TPreviewForm::WriteStatus()
{
    // Without a print dialog the text falls back to all pages and one copy.
    const int copies = ToPrintDlg ? ToPrintDlg->UpDown3->position() : 1;
    QString text;
    if (!ToPrintDlg || ToPrintDlg->RangAllRadio->isChecked())
        text = QStringLiteral("共%1页   当前为第%2页 打印选定为全部打印 打印份数为%3份").arg(PageCount).arg(CurrentPage).arg(copies);
    else if (ToPrintDlg->RangPageRadio->isChecked())
        text = QStringLiteral("共%1页   当前为第%2页 打印选定为选页打印 打印%3到%4页  打印份数为%5份")
                   .arg(PageCount)
                   .arg(CurrentPage)
                   .arg(ToPrintDlg->UpDown1->position())
                   .arg(ToPrintDlg->UpDown2->position())
                   .arg(copies);
    else
        text = QStringLiteral("共%1页   当前为第%2页 打印选定为选择项打印  打印份数为%3份").arg(PageCount).arg(CurrentPage).arg(copies);
    StatusBar1->showMessage(text);
}

void TPreviewForm::CountPages()
{
    const bool selection = ToPrintDlg && ToPrintDlg->SelectRadio->isChecked();
    List->PrintingSelection = selection;
    if (selection) {
        const int s = int(List->SelectedIndexes.size());
        // Rounds up to whole pages: at 20 rows a page, 40 selected rows give 2 pages and 41 give
        // 3. RowsPerPage comes from the layout and must not be 0.
        List->PagesToPrint = s > 0 ? (s - 1) / List->RowsPerPage + 1 : 0;
    } else {
        List->PagesToPrint = List->PrintPageCount;
    }
    PageCount = List->PagesToPrint;
}

void TPreviewForm::ToPreviewUnits()
{
    // Scales by the sheet's width in the preview over its width on the printer, so FitImage must
    // have run. It is applied once after each layout; a second call would shrink the height again.
    List->PrintFontHeight = (Image1->width() - 5) * List->PrintFontHeight / printing::printer().width();
}

void TPreviewForm::SetZoomButtons()
{
    // HalfFontHeight is set by DrawPage, so this follows a rendering. It is called at step 0,
    // where there is no zoom to undo.
    ZoomToHeight->setEnabled(ZoomStep > 2 - HalfFontHeight);
    ZoomToReal->setEnabled(false);
    ZoomToWeight->setEnabled(true);
}

void TPreviewForm::SetPageButtons()
{
    const bool forward = PageCount > 1 && CurrentPage < PageCount;
    NextPage->setEnabled(forward);
    LastPage->setEnabled(forward);
    FirstPage->setEnabled(CurrentPage >= 2);
    PrevPage->setEnabled(CurrentPage >= 2);
}

void TPreviewForm::FormShow()
{
    if (!List)
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    // FitImage reads the scroll box's size, so pending layout changes are applied first.
    if (layout())
        layout()->activate();
    ScrollToTop();
    ZoomStep = 0;
    CurrentPage = 1;
    FitImage();
    CountPages();
    ToPreviewUnits();
    List->PrintingToPrinter = false;
    RenderCurrentPage();
    SetZoomButtons();
    SetPageButtons();
}

void TPreviewForm::FormClose()
{
    if (!List)
        return;
    // Back in printer units for a print started from the dialog.
    try {
        // The layout is computed anew because the preview overwrote the font height with pixels. A
        // printer that cannot be measured does not stop the closing.
        List->CalcPrintLayout();
    } catch (const ListPrintError&) {
    }
    List->PrintingToPrinter = true;
}

void TPreviewForm::ShowPage(int page, bool lastPageRule)
{
    // The page is not clamped here; the callers check it. ZoomStep stays, so the new page appears
    // at the same zoom.
    CurrentPage = page;
    Image1->clear();
    FitImage(lastPageRule);
    RenderCurrentPage();
    SetPageButtons();
}

void TPreviewForm::FirstPageClick()
{
    ScrollToTop();
    if (CurrentPage > 1)
        ShowPage(1);
}

void TPreviewForm::PrevPageClick()
{
    ScrollToTop();
    if (CurrentPage > 1)
        ShowPage(CurrentPage - 1);
}

void TPreviewForm::NextPageClick()
{
    ScrollToTop();
    if (CurrentPage < PageCount)
        ShowPage(CurrentPage + 1);
}

void TPreviewForm::LastPageClick()
{
    ScrollToTop();
    if (CurrentPage < PageCount)
        ShowPage(PageCount, true);
}

void TPreviewForm::ZoomToHeightClick()
{
    // Makes the page smaller by one step. With HalfFontHeight 7 the last step taken is from -4 to
    // -5, and then the button goes off.
    if (ZoomStep < 3 - HalfFontHeight)
        return;
    ScrollToTop();
    --ZoomStep;
    ZoomToHeight->setEnabled(!(ZoomStep < 3 - HalfFontHeight));
    ZoomToWeight->setEnabled(true);
    ZoomToReal->setEnabled(true);
    Image1->clear();
    FitImage();
    RenderCurrentPage();
}

void TPreviewForm::ZoomToWeightClick()
{
    // The bound for enlarging, tested before the step is added: HalfFontHeight 7 gives 5, so
    // ZoomStep ends at 6. Small fonts get more room: 3 gives 7 and a last step of 8.
    const int limit = (HalfFontHeight > 3 ? HalfFontHeight : 3 * HalfFontHeight) - 2;
    if (ZoomStep > limit)
        return;
    ScrollToTop();
    ++ZoomStep;
    ZoomToWeight->setEnabled(!(ZoomStep > limit));
    ZoomToHeight->setEnabled(ZoomStep >= 3 - HalfFontHeight);
    ZoomToReal->setEnabled(true);
    Image1->clear();
    FitImage();
    RenderCurrentPage();
}

void TPreviewForm::ZoomToRealClick()
{
    ScrollToTop();
    ZoomStep = 0;
    ZoomToHeight->setEnabled(HalfFontHeight > 2);
    ZoomToReal->setEnabled(false);
    ZoomToWeight->setEnabled(true);
    Image1->clear();
    FitImage();
    RenderCurrentPage();
}

void TPreviewForm::PrintSetupClick()
{
    const printing::SetupResult result = printing::runSetupDialog(this);
    if (result == printing::SetupResult::Failed)
        dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                         dialogs::Icon::Warning);
    // A cancelled or failed setup leaves page, zoom and layout as they were.
    if (result != printing::SetupResult::Accepted || !List)
        return;
    ScrollToTop();
    CurrentPage = 1;
    ZoomStep = 0;
    Image1->clear();
    FitImage();
    try {
        List->CalcPrintLayout();
    } catch (const ListPrintError&) {
        dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                         dialogs::Icon::Warning);
        return;
    }
    // The new layout is in printer units, so it is converted again, using the image size just
    // fitted to the new sheet.
    List->PrintingToPrinter = false;
    ToPreviewUnits();
    CountPages();
    RenderCurrentPage();
    SetZoomButtons();
    if (ToPrintDlg)
        ToPrintDlg->SetListPageCount(PageCount);
    SetPageButtons();
    // The status text reads the dialog's controls, so it is written again after SetListPageCount.
    WriteStatus();
}

void TPreviewForm::PrintClick()
{
    if (!List || !ToPrintDlg)
        return;
    // The print job works on the same list object and sets its page total, so the preview's values
    // are kept here and put back afterwards.
    const double f = List->PrintFontHeight;
    // The preview keeps showing the pages it counted, whatever range prints.
    const int pages = List->PagesToPrint;
    const bool selection = List->PrintingSelection;
    // While the job runs, no click here can page or zoom a list that is in its printing state.
    setEnabled(false);
    List->PrintingToPrinter = true;
    List->PrintList(ToPrintDlg->ListChoice());
    List->PrintingToPrinter = false;
    setEnabled(true);
    List->PrintFontHeight = f;
    List->PagesToPrint = pages;
    List->PrintingSelection = selection;
}

void TPreviewForm::ExitButtonClick()
{
    close();
}
