/*
 * Builds made-up rows for the list printer, points the program's printer at a PDF with 10 mm
 * margins, and reads a printed page back as text through the external pdftotext program.
 */
#include "listprintfixture.h"

#include "pdfpage.h"
#include "printer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>

namespace testsupport {

VectorList VectorList::records(int n)
{
    VectorList list;
    list.captions = {QStringLiteral("读证时间"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族"),
                     QStringLiteral("出生日期")};
    list.rows.reserve(std::size_t(n));
    // The name's digit repeats after ten rows: row 12 holds R12 and 张三2, so the first column is
    // the one that tells rows apart.
    for (int r = 0; r < n; ++r)
        list.rows.push_back({QStringLiteral("R%1").arg(r), QStringLiteral("张三%1").arg(r % 10), QStringLiteral("男"),
                             QStringLiteral("汉"), QStringLiteral("1980-05-07")});
    return list;
}

void ListPrintTest::TearDown()
{
    testsupport::resetPrinter();
}

QString ListPrintTest::usePdf(const QString& name, int dpi, const QPageSize& size)
{
    return testsupport::printToPdf(out.file(name), dpi, size, QMarginsF(10, 10, 10, 10));
}

QString pdfPageText(const QString& pdf, int page)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // A pdftotext that does not start, fails or runs beyond 60 seconds gives a null string.
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    // The CJK face shares glyphs between ideographs and radicals, and the
    // text layer may name the radical: read such characters as the ideograph.
    QString out = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // NFKC leaves these two radicals as they are, so they are replaced by hand.
    out.replace(QChar(0x2EA0), QChar(0x6C11)); // 民
    out.replace(QChar(0x2EDA), QChar(0x9875)); // 页
    return out;
}

} // namespace testsupport
