#include "Listcells.h"

#include "error.h"
#include "query.h"
#include "reading/Nation.h"

const std::array<QStringView, 4> DocumentTypeNames = {u"二代身份证", u"一代身份证", u"驾照", u"护照"};

namespace {

// SharedCellText's table: the nation names, then these, then the document types.
constexpr int FemaleText = int(NationNames.size());
constexpr int MaleText = FemaleText + 1;
constexpr int BlankText = FemaleText + 2;
constexpr int FirstDocumentType = FemaleText + 3;
constexpr int SharedTextCount = FirstDocumentType + int(DocumentTypeNames.size());

const QString SerialColumn = QStringLiteral("序号");
const QString PhotoColumn = QStringLiteral("照片");

// A stored date as its numbers, read from the layer's text of it: a date
// value in local time would look the time zone up for every cell.
database::DateParts dateTimeOf(const database::Field& field)
{
    if (field.isNull())
        return {1899, 12, 30, 0, 0, 0};
    // A stored date as it is: its text would only be read back here.
    database::DateParts parts;
    if (field.storedDate(parts) && parts.year >= 1 && parts.year <= 99999)
        return parts;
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
    if ((count != 3 && count != 5 && count != 6) || !QDate::isValid(numbers[0], numbers[1], numbers[2])
        || !QTime::isValid(numbers[3], numbers[4], numbers[5]))
        throw database::Error(database::ErrorKind::Other, QStringLiteral("%1 is not a date").arg(field.name()));
    return {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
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

void appendDate(QString& text, const database::DateParts& date, char16_t separator, bool withDay = true)
{
    appendDigits(text, date.year, 4);
    text.append(QChar(separator));
    appendDigits(text, date.month, 2);
    if (withDay) {
        text.append(QChar(separator));
        appendDigits(text, date.day, 2);
    }
}

void appendDateTime(QString& text, const database::DateParts& value)
{
    appendDate(text, value, u'-');
    text.append(u' ');
    appendDigits(text, value.hour, 2);
    text.append(u':');
    appendDigits(text, value.minute, 2);
    text.append(u':');
    appendDigits(text, value.second, 2);
}

void appendValidityDate(QString& text, const database::DateParts& value)
{
    appendDate(text, value, u'.');
}

bool isLongTermEnd(const database::DateParts& value)
{
    static const std::array<int, 3> end = [] {
        std::array<int, 3> parts{};
        LongTermEnd.getDate(&parts[0], &parts[1], &parts[2]);
        return parts;
    }();
    return value.year == end[0] && value.month == end[1] && value.day == end[2];
}

} // namespace

QStringView SharedCellText(int index)
{
    if (index < 0 || index >= SharedTextCount)
        return {};
    if (index < FemaleText)
        return NationNames[std::size_t(index)];
    if (index >= FirstDocumentType)
        return DocumentTypeNames[std::size_t(index - FirstDocumentType)];
    static constexpr std::array<QStringView, 3> others = {u"女", u"男", u" "};
    return others[std::size_t(index - FemaleText)];
}

namespace {

int sexCell(const database::Field& code)
{
    return code.asInteger() == 0 ? FemaleText : MaleText;
}

// Any code without a name reads as the last name, 其他族.
int nationCell(const database::Field& code)
{
    return nationIndexOf(int(code.asInteger())).value_or(FemaleText - 1);
}

void appendValidity(QString& text, const database::DateParts& begin, const database::DateParts& end)
{
    appendValidityDate(text, begin);
    if (isLongTermEnd(end)) {
        text.append(u"-长期");
    } else {
        text.append(u'-');
        appendValidityDate(text, end);
    }
}

// Whether the current record's cells come out of its values without a
// check that could fail: its dates canonical, its codes numbers, its texts
// texts (or none).
bool writtenWhenAsked(const database::Dataset& query)
{
    using namespace database;
    constexpr StoredKinds Number = StoredNull | StoredInteger, Text = StoredNull | StoredText, Date = StoredDate;
    // The record tables' first columns: 编号, 读证时间, 姓名, 性别, 民族, 出生日期,
    // 住址, 公民身份号码, 签发机关, 有效开始日期, 有效结束日期.
    static constexpr std::array<StoredKinds, RecordCellCount> kinds = {Number, Date, Text, Number, Number, Date,
                                                                       Text,   Text, Text, Date,   Date};
    return query.rowHolds(kinds);
}

} // namespace

QString RecordCellText(const database::StoredRows& rows, int row, int index)
{
    // As FormatRecordCells writes them for a record of this form.
    QString text;
    switch (index) {
    case 0:
        rows.appendStoredText(row, 1, text);
        break;
    case 1:
        rows.field(row, 2).appendString(text);
        break;
    case 2:
        return SharedCellText(sexCell(rows.field(row, 3))).toString();
    case 3:
        return SharedCellText(nationCell(rows.field(row, 4))).toString();
    case 4:
        rows.appendStoredText(row, 5, text);
        text.truncate(10);
        break;
    case 5:
    case 6:
    case 7: {
        const database::Field field = rows.field(row, index + 1);
        if (field.isNull())
            return SharedCellText(BlankText).toString();
        field.appendString(text);
        break;
    }
    case 8:
        appendValidity(text, dateTimeOf(rows.field(row, 9)), dateTimeOf(rows.field(row, 10)));
        break;
    case 9:
        return SharedCellText(FirstDocumentType).toString();
    case RecordNumberCell:
        rows.field(row, 0).appendString(text);
        break;
    default:
        break;
    }
    return text;
}

bool FormatRecordCells(const database::Dataset& query, bool scanned, ListItemData& row, ListCellStore* store)
{
    // Most records are written out only when a cell is read: the list reads
    // the few rows it shows.
    if (!scanned && writtenWhenAsked(query)) {
        ListCellStore::Ref own;
        if (!store) {
            own = ListCellStore::For(query);
            store = own.get();
        }
        row.ReferTo(*store, query.recNo() - 1);
        return true;
    }
    int docType = 0;
    if (scanned) {
        docType = int(query.field(QStringLiteral("证件类型")).asInteger());
        if (docType < 1 || docType > 3)
            return false;
    }
    ListCellStore::Ref own;
    if (!store) {
        own = ListCellStore::For(query);
        store = own.get();
    }
    // The cells in caption order, written straight into the row's block; a
    // stored text that is the cell's text is not copied.
    ListItemData::Packer packer(RecordCellCount, store, query.recNo() - 1);
    QString& text = packer.Text();
    if (const database::Field readTime = query.field(1); readTime.isCanonicalDate()) {
        packer.StoredCell(1);
    } else {
        appendDateTime(text, dateTimeOf(readTime));
        packer.EndCell();
    }
    if (const database::Field name = query.field(2); name.isPlainText()) {
        packer.StoredCell(2);
    } else {
        name.appendString(text);
        packer.EndCell();
    }
    packer.SharedCell(sexCell(query.field(3)));
    if (docType == 2 || docType == 3)
        packer.SharedCell(BlankText);
    else
        packer.SharedCell(nationCell(query.field(4)));
    // yyyy-mm-dd, or yyyy-mm for a driving permit: the canonical text's beginning.
    if (const database::Field birth = query.field(5); birth.isCanonicalDate()) {
        packer.StoredCell(5, docType == 2 ? 7 : 10);
    } else {
        appendDate(text, dateTimeOf(birth), u'-', docType != 2);
        packer.EndCell();
    }
    for (int column : {6, 7, 8}) {
        const database::Field field = query.field(column);
        if (field.isPlainText()) {
            packer.StoredCell(column);
        } else if (field.isNull()) {
            packer.SharedCell(BlankText);
        } else {
            field.appendString(text);
            packer.EndCell();
        }
    }
    if (docType == 2) {
        packer.SharedCell(BlankText);
    } else if (docType == 3) {
        appendValidityDate(text, dateTimeOf(query.field(10)));
        packer.EndCell();
    } else {
        const database::DateParts begin = dateTimeOf(query.field(9));
        const database::DateParts end = dateTimeOf(query.field(10));
        appendValidity(text, begin, end);
        packer.EndCell();
    }
    packer.SharedCell(FirstDocumentType + docType);
    query.field(0).appendString(text);
    packer.EndCell();
    packer.Finish(row);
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
