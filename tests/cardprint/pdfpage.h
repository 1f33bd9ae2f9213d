#pragma once
// Pages of a PDF file as the tests look at them: the page count, and one
// page rendered to an image by poppler's pdftoppm at a resolution.
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRect>
#include <QString>

namespace testsupport {

// The program's printer writes a portrait PDF to the path: the sheet, its
// margins in millimetres, the resolution. Gives the path.
QString printToPdf(const QString& path, int dpi, const QPageSize& sheet, const QMarginsF& marginsMm = {});
// The printer back to the system's output, without a file.
void resetPrinter();

int pdfPageCount(const QString& pdf);
// Empty when pdftoppm fails. The PNG is written beside the PDF and copied
// into $QUILLOR_TEST_ARTIFACTS when that names a folder.
QImage renderPdfPage(const QString& pdf, int page, int dpi);
// The smallest rectangle holding every pixel darker than near-white.
QRect inkBounds(const QImage& image);

} // namespace testsupport
