#include "Listcells.h"

#include "query.h"
#include "reading/Nation.h"

const std::array<QStringView, 4> DocumentTypeNames = {u"二代身份证", u"一代身份证", u"驾照", u"护照"};

namespace {

const QString Blank = QStringLiteral(" ");
const QString SerialColumn = QStringLiteral("序号");
const QString PhotoColumn = QStringLiteral("照片");

QString textOrBlank(const database::Field& field)
{
    return field.isNull() ? Blank : field.asString();
}

QString validityDate(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

bool FormatRecordCells(const database::Dataset& query, bool scanned, ListItemData& row)
{
    int docType = 0;
    if (scanned) {
        docType = int(query.field(QStringLiteral("证件类型")).asInteger());
        if (docType < 1 || docType > 3)
            return false;
    }
    std::vector<QString> cells(RecordCellCount);
    cells[0] = query.field(1).asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    cells[1] = query.field(2).asString();
    cells[2] = query.field(3).asInteger() == 0 ? QStringLiteral("女") : QStringLiteral("男");
    cells[3] = docType == 2 || docType == 3 ? Blank : nationName(int(query.field(4).asInteger()));
    const QDateTime birth = query.field(5).asDateTime();
    cells[4] = birth.toString(docType == 2 ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
    cells[5] = textOrBlank(query.field(6));
    cells[6] = textOrBlank(query.field(7));
    cells[7] = textOrBlank(query.field(8));
    if (docType == 2) {
        cells[8] = Blank;
    } else if (docType == 3) {
        cells[8] = validityDate(query.field(10).asDateTime());
    } else {
        const QDateTime begin = query.field(9).asDateTime();
        const QDateTime end = query.field(10).asDateTime();
        cells[8] = end.date() == LongTermEnd ? validityDate(begin) + QStringLiteral("-长期")
                                             : validityDate(begin) + u'-' + validityDate(end);
    }
    cells[9] = DocumentTypeNames[std::size_t(docType)].toString();
    cells[RecordNumberCell] = query.field(0).asString();
    row.Cells = std::move(cells);
    return true;
}

QStringList WatchListColumns(const database::Dataset& query)
{
    QStringList columns = query.fieldNames();
    columns.removeAll(SerialColumn);
    return columns;
}

void FormatWatchListCells(const database::Dataset& query, ListItemData& row)
{
    std::vector<QString> cells;
    cells.reserve(std::size_t(query.fieldCount()));
    for (int i = 0; i < query.fieldCount(); ++i) {
        const database::Field field = query.field(i);
        const QString name = field.name();
        if (name == SerialColumn)
            continue;
        if (name == PhotoColumn)
            cells.push_back(field.isNull() || field.asBytes().isEmpty() ? QStringLiteral("无") : QStringLiteral("有"));
        else
            cells.push_back(field.asString());
    }
    row.Cells = std::move(cells);
}
