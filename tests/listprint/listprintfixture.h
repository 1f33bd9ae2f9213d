#pragma once
// A list of made-up rows for the list printer, the PDF test printer at a
// fixed resolution, and the text of a printed page.
#include "listing/Listprint.h"
#include "testdir.h"

#include <QPageSize>
#include <QStringList>

#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// Row r holds "R<r>" in its first column, then the other columns' texts.
class VectorList : public ListPrinter {
public:
    QStringList captions;
    std::vector<QStringList> rows;

    // n rows of the five default columns (读证时间 姓名 性别 民族 出生日期).
    static VectorList records(int n);

    int PrintRowCount() const override { return int(rows.size()); }
    int PrintColumnCount() const override { return int(captions.size()); }
    QString PrintCaption(int column) const override { return captions[column]; }
    QString PrintCell(int row, int column) const override { return rows[std::size_t(row)][column]; }
};

class ListPrintTest : public ::testing::Test {
protected:
    void TearDown() override;
    // The program's printer writes a PDF of the page size at the resolution,
    // margins 10 mm.
    QString usePdf(const QString& name, int dpi, const QPageSize& size = QPageSize(QPageSize::A4));
    TempDir out;
};

// pdftotext -layout of one page (1-based).
QString pdfPageText(const QString& pdf, int page);

} // namespace testsupport
