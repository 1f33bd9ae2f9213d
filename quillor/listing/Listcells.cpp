#include "Listcells.h"

#include "error.h"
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

// A stored date as its parts, read from the layer's text of it: a date
// value in local time would look the time zone up for every cell.
struct DateTimeParts {
    QDate date;
    QTime time;
};

DateTimeParts dateTimeOf(const database::Field& field)
{
    if (field.isNull())
        return {QDate(1899, 12, 30), QTime(0, 0)};
    const QString text = field.asString();
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    bool inNumber = false;
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        if (digit) {
            if (!inNumber && ++count > 6)
                break;
            numbers[count - 1] = numbers[count - 1] * 10 + (c.unicode() - u'0');
            if (numbers[count - 1] > 99999)
                break;
        } else if (!(c == u'-' && count < 3) && !(c == u' ' && count == 3) && !(c == u':' && count > 3)) {
            count = 0;
            break;
        }
        inNumber = digit;
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    const QTime time(numbers[3], numbers[4], numbers[5]);
    if ((count != 3 && count != 5 && count != 6) || !date.isValid() || !time.isValid())
        throw database::Error(database::ErrorKind::Other, QStringLiteral("%1 is not a date").arg(field.name()));
    return {date, time};
}

// Dates and times with leading zeros, written by hand: the fill writes
// four of them for every row.
void appendDigits(QString& text, int value, int width)
{
    char16_t digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char16_t(u'0' + value % 10);
    text.append(QStringView(digits, width));
}

QString dateText(const QDate& date, char16_t separator, bool withDay = true)
{
    QString text;
    text.reserve(10);
    appendDigits(text, date.year(), 4);
    text.append(QChar(separator));
    appendDigits(text, date.month(), 2);
    if (withDay) {
        text.append(QChar(separator));
        appendDigits(text, date.day(), 2);
    }
    return text;
}

QString dateTimeText(const DateTimeParts& value)
{
    QString text = dateText(value.date, u'-');
    const QTime time = value.time;
    text.append(u' ');
    appendDigits(text, time.hour(), 2);
    text.append(u':');
    appendDigits(text, time.minute(), 2);
    text.append(u':');
    appendDigits(text, time.second(), 2);
    return text;
}

QString validityDate(const DateTimeParts& value)
{
    return dateText(value.date, u'.');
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
    cells[0] = dateTimeText(dateTimeOf(query.field(1)));
    cells[1] = query.field(2).asString();
    cells[2] = query.field(3).asInteger() == 0 ? QStringLiteral("女") : QStringLiteral("男");
    cells[3] = docType == 2 || docType == 3 ? Blank : nationName(int(query.field(4).asInteger()));
    const DateTimeParts birth = dateTimeOf(query.field(5));
    cells[4] = dateText(birth.date, u'-', docType != 2);
    cells[5] = textOrBlank(query.field(6));
    cells[6] = textOrBlank(query.field(7));
    cells[7] = textOrBlank(query.field(8));
    if (docType == 2) {
        cells[8] = Blank;
    } else if (docType == 3) {
        cells[8] = validityDate(dateTimeOf(query.field(10)));
    } else {
        const DateTimeParts begin = dateTimeOf(query.field(9));
        const DateTimeParts end = dateTimeOf(query.field(10));
        cells[8] = end.date == LongTermEnd ? validityDate(begin) + QStringLiteral("-长期")
                                             : validityDate(begin) + u'-' + validityDate(end);
    }
    cells[9] = DocumentTypeNames[std::size_t(docType)].toString();
    cells[RecordNumberCell] = query.field(0).asString();
    row.SetCells(cells);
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
    row.SetCells(cells);
}
