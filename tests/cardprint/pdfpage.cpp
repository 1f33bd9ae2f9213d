/*
 * Switches the program's one shared printer to PDF output, then looks at the finished file through
 * the external pdfinfo and pdftoppm programs. The settings of printToPdf stay on that printer for
 * every later job until resetPrinter takes the file and the format away again. Failures come back
 * as values, -1 pages or a null image, so the calling test has to check them before it compares
 * pages.
 */
#include "pdfpage.h"

#include "printer.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

QString printToPdf(const QString& path, int dpi, const QPageSize& sheet, const QMarginsF& marginsMm)
{
    QPrinter& p = printing::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(path);
    p.setResolution(dpi);
    p.setFullPage(false);
    p.setPageSize(sheet);
    p.setPageOrientation(QPageLayout::Portrait);
    p.setPageMargins(marginsMm, QPageLayout::Millimeter);
    return path;
}

void resetPrinter()
{
    QPrinter& p = printing::printer();
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
}

int pdfPageCount(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    // -1 also covers output without a "Pages:" line.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage renderPdfPage(const QString& pdf, int page, int dpi)
{
    const QString base = QFileInfo(pdf).absolutePath() + QStringLiteral("/") + QFileInfo(pdf).completeBaseName()
                         + QStringLiteral("-p%1").arg(page);
    QProcess render;
    // With -singlefile the picture is named exactly base plus .png, without a page number of
    // pdftoppm's own. The -p part of base keeps pages apart: page 3 of a.pdf becomes a-p3.png.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                              QString::number(page), QStringLiteral("-l"), QString::number(page),
                                              QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    const QString png = base + QStringLiteral(".png");
    // Kept for a person to look at when asked.
    const QString keep = qEnvironmentVariable("QUILLOR_TEST_ARTIFACTS");
    if (!keep.isEmpty())
        QFile::copy(png, keep + QStringLiteral("/") + QFileInfo(png).fileName());
    return QImage(png);
}

QRect inkBounds(const QImage& image)
{
    // Starts inside out, so the first dark pixel sets all four edges.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(row[x]) < 245) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // right is still -1 on a blank page. Both corners belong to the QRect: a single dark pixel
    // gives a 1x1 rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace testsupport
