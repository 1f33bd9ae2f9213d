/*
 * Builds the exported text and pages in memory and touches no files. TextFile makes the
 * tab-separated form, asking a callback for each cell. A page is put together by the caller as a
 * list of lines: HtmlHead, one HtmlRecordBlock per record, then HtmlFoot, which closes what the
 * head opened. JoinLines turns that list into bytes. The naming functions tie a page to its
 * portrait folder, and PhotoFileName relies on one set of used names kept for the whole export.
 */
#include "Exportwriter.h"

#include "Listcells.h"
#include "gbk_qt.h"
#include "reading/Nation.h"

#include <QDir>
#include <QFileInfo>

namespace exportlist {

// A tab or line break inside a value would start a new cell or row. Each such character becomes
// one space, so a CR LF pair leaves two.
QString TextCell(const QString& text)
{
    QString cell = text;
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return cell;
}

// The apostrophe column counts from 0 among the captions, without the number column; -1 matches
// none. With column 1 marked, a first row of A and 123 becomes 1, A and '123, with a tab after
// each, the last included.
QByteArray TextFile(const QStringList& captions, int rowCount,
                    const std::function<QString(int row, int column)>& cell, int apostropheColumn)
{
    const int columns = int(captions.size());
    QString text;
    text += QStringLiteral("序号\t");
    for (const QString& caption : captions)
        text += TextCell(caption) + u'\t';
    text += QStringLiteral("\r\n");
    QByteArray out = gbk::encode(text);
    for (int r = 0; r < rowCount; ++r) {
        QString line = QString::number(r + 1) + u'\t';
        for (int c = 0; c < columns; ++c) {
            if (c == apostropheColumn)
                line += u'\'';
            line += TextCell(cell(r, c)) + u'\t';
        }
        line += QStringLiteral("\r\n");
        // Encoded row by row, so the whole table is not also held as a string.
        out += gbk::encode(line);
    }
    return out;
}

// Goes through the text once, so the ampersand of an entity just written is not escaped again:
// "a<b&c" gives "a&lt;b&amp;c". Quotes are covered because the result also goes into the src
// attribute.
QString HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// The charset named here must agree with the encoding used by JoinLines. The body and div opened
// at the end are closed by HtmlFoot.
QStringList HtmlHead()
{
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"),
        QStringLiteral("<title>Kvo输出文件</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<style>"),
        QStringLiteral("table"),
        QStringLiteral("{"),
        QStringLiteral("    margin-top: 10px;"),
        QStringLiteral("    background: #000;"),
        QStringLiteral("}"),
        QStringLiteral("td{background: #FFF;}"),
        QStringLiteral(".Default{}"),
        QStringLiteral(".NoBorder"),
        QStringLiteral("{"),
        QStringLiteral("    border-collapse: collapse;"),
        QStringLiteral("}"),
        QStringLiteral(".IEFalse"),
        QStringLiteral("{"),
        QStringLiteral("    border-collapse: separate;"),
        QStringLiteral("    border-spacing: 1px;"),
        QStringLiteral("}"),
        QStringLiteral("</style>"),
        QStringLiteral("<body>"),
        QStringLiteral("<div align=center>"),
    };
}

QStringList HtmlFoot()
{
    return {QStringLiteral("</div>"), QStringLiteral("</body>"), QStringLiteral("</html>")};
}

namespace {

void labelCell(QStringList& out, const QString& label)
{
    out << QStringLiteral("  <td width=113 valign=middle>")
        << QStringLiteral("  <p align=left style='text-align:left'>%1</p>").arg(label) << QStringLiteral("  </td>");
}

// The value is written as it is, so callers escape stored text first. No value leaves the cell
// without a content line, while an empty string still adds a blank one.
void wideCell(QStringList& out, const std::optional<QString>& value)
{
    out << QStringLiteral("  <td width=255 colspan=3 valign=middle>");
    if (value)
        out << *value;
    out << QStringLiteral("  </td>");
}

void fullRow(QStringList& out, const QString& label, const std::optional<QString>& value)
{
    out << QStringLiteral(" <tr>");
    labelCell(out, label);
    wideCell(out, value);
    out << QStringLiteral(" </tr>");
}

QString dotted(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy.MM.dd"));
}

// The long-term wording needs an exact match with LongTermEnd at midnight; any other end is
// printed as a date, and an invalid one as nothing.
QString validityText(const HtmlRecord& r)
{
    if (r.ValidTo == QDateTime(LongTermEnd, QTime(0, 0)))
        return dotted(r.ValidFrom) + QStringLiteral("-长期");
    return dotted(r.ValidFrom) + u'-' + dotted(r.ValidTo);
}

QString nationText(qint64 code, bool scanned)
{
    if (scanned && code == 0)
        return QStringLiteral(" ");
    // A code outside the int range becomes 0 before the cast, which would otherwise turn it into
    // some unrelated number.
    return nationName(code < INT_MIN || code > INT_MAX ? 0 : int(code));
}

} // namespace

QStringList HtmlRecordBlock(const HtmlRecord& r, int number, HtmlTemplate kind, int programType,
                            const QString& photoRef)
{
    const bool scanned = kind == HtmlTemplate::Scanned;
    const qint64 t = r.DocType;
    QStringList out;
    out << QStringLiteral("<table cellspacing=1>") << QStringLiteral(" <tr>");
    labelCell(out, QStringLiteral("序号"));
    wideCell(out, QString::number(number));
    // The photo cell stands in the first row and spans the whole table: ten rows, or eleven with
    // the document type row. The condition must stay the same as the one that adds that row below.
    out << ((scanned || programType != 0) ? QStringLiteral("  <td width=100 rowspan=11 valign=top>")
                                          : QStringLiteral("  <td width=100 rowspan=10 valign=top>"));
    if (!photoRef.isEmpty())
        out << QStringLiteral("  <img width=100 src=\"") << HtmlEscape(photoRef) << QStringLiteral("\">");
    out << QStringLiteral("  </td>") << QStringLiteral(" </tr>");

    // A type outside 0 to 3 has no name in the table and gets an empty cell. Pages of the other
    // kind always show the first name.
    if (scanned)
        fullRow(out, QStringLiteral("证件类型"),
                t >= 0 && t <= 3 ? DocumentTypeNames[std::size_t(t)].toString() : QString());
    else if (programType != 0)
        fullRow(out, QStringLiteral("证件类型"), DocumentTypeNames[0].toString());
    fullRow(out, QStringLiteral("姓名"), HtmlEscape(r.Name));

    out << QStringLiteral(" <tr>");
    labelCell(out, QStringLiteral("性别"));
    // These three widths, 74 + 96 + 85, make up the 255 of the spanning cell in the other rows.
    out << QStringLiteral("  <td width=74 valign=middle>") << (r.Sex == 0 ? QStringLiteral("女") : QStringLiteral("男"))
        << QStringLiteral("</td>") << QStringLiteral("  <td width=96 valign=middle>")
        << QStringLiteral("  <p align=left style='text-align:left'>民族</p>") << QStringLiteral("  </td>")
        << QStringLiteral("  <td width=85 valign=middle>") << nationText(r.Nation, scanned) << QStringLiteral("  </td>")
        << QStringLiteral(" </tr>");

    // The stored text is kept unless a scanned record has a valid date. Type 2 then shows no day:
    // March 1990 is 1990-03.
    QString birth = r.BirthText;
    if (scanned && r.Birth.isValid())
        birth = r.Birth.toString(t == 2 ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
    fullRow(out, QStringLiteral("出生日期"), HtmlEscape(birth));
    fullRow(out, QStringLiteral("住址"), HtmlEscape(r.Address));
    fullRow(out, scanned && t == 3 ? QStringLiteral("证件号码") : QStringLiteral("公民身份号码"), HtmlEscape(r.Code));
    fullRow(out, QStringLiteral("签发机关"), HtmlEscape(r.Agency));

    // Cards and scanned type 1 show a range, type 2 blanks and type 3 the end date alone. Other
    // scanned types leave this without a value, which gives an empty cell.
    std::optional<QString> validity;
    if (!scanned || t == 1)
        validity = validityText(r);
    else if (t == 2)
        validity = QStringLiteral("  ");
    else if (t == 3)
        validity = dotted(r.ValidTo);
    fullRow(out, QStringLiteral("有效期限"), validity);

    out << QStringLiteral(" <tr>");
    labelCell(out, QStringLiteral("附加地址"));
    out << QStringLiteral("  <td width=255 colspan=3 valign=middle >");
    for (const QString& a : r.NewAddresses) {
        // An address of "0" counts as none, like an empty one; both add a blank line without a
        // break tag.
        if (a.isEmpty() || a == u"0")
            out << QString();
        else
            out << HtmlEscape(a) << QStringLiteral("<br>");
    }
    out << QStringLiteral("  </td>");

    fullRow(out, QStringLiteral("读证时间"),
            HtmlEscape(r.ReadTime.isValid() ? r.ReadTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : r.ReadTimeText));
    out << QStringLiteral("</table>") << QStringLiteral("<p>");
    return out;
}

QByteArray JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return gbk::encode(text);
}

// Characters other than ASCII letters and digits become underscores, so the code cannot bring a
// path separator into the name. "11/A" gives 11_A.jpg, and a second record with that code
// 11_A_2.jpg. An empty code uses the record's number, as in photo_5.jpg.
QString PhotoFileName(const QString& code, int number, QSet<QString>& used)
{
    QString stem;
    for (const QChar c : code)
        stem += (c.unicode() < 128 && c.isLetterOrNumber()) ? c : QChar(u'_');
    if (stem.isEmpty())
        stem = QStringLiteral("photo_%1").arg(number);
    QString name = stem;
    for (int k = 2; used.contains(name.toLower()); ++k)
        name = stem + QStringLiteral("_%1").arg(k);
    // Compared without case: the folder may sit on a file system that folds it.
    used.insert(name.toLower());
    return name + QStringLiteral(".jpg");
}

// Cuts at the last dot only: "list.2.html" gives "list.2".
QString PageBaseName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString PhotoFolderOf(const QString& fileName)
{
    return QFileInfo(fileName).dir().filePath(PageBaseName(fileName) + QStringLiteral(".photos"));
}

QString HtmlProgressText(int i, int n)
{
    return QStringLiteral("正在导出第%1条数据,共%2条数据").arg(i).arg(n);
}

QString ExportClockText(const QDateTime& t)
{
    // Qt copies the Chinese characters through, as they are no format letters; HH is the 24-hour
    // clock.
    return t.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"));
}

} // namespace exportlist
