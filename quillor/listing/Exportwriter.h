#pragma once
// The export files of the history list: tab-separated text (.txt, and .xls
// with the ID number kept as text), and one HTML page with a folder of
// portraits. Pure builders: the window collects the rows and writes the bytes.
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace exportlist {

inline constexpr int HtmlRowLimit = 500;
inline constexpr int SpreadsheetRowLimit = 65535;
inline constexpr int PathByteLimit = 212;

// A cell as the text files write it: TAB, CR and LF would shift the columns
// of every reader of the file and become blanks.
QString TextCell(const QString& text);

// The whole text file in GBK: "序号" and the captions, then one numbered line
// per row, every field followed by TAB, every line by CR LF. With
// apostropheColumn >= 0 that column's cells get a leading "'" (not the header).
QByteArray TextFile(const QStringList& captions, int rowCount,
                    const std::function<QString(int row, int column)>& cell, int apostropheColumn = -1);

// "&<>\"'" as entities; any other text unchanged.
QString HtmlEscape(const QString& text);

// One record of the HTML page, as read from the list's recordset.
struct HtmlRecord {
    QString Code;       // 公民身份号码 text
    QString Name;
    qint64 Sex = 0;
    qint64 Nation = 0;
    QString BirthText;  // the recordset's text of 出生日期
    QDate Birth;        // invalid when the text is no date
    QString Address;
    QString Agency;
    QDateTime ValidFrom; // NULL reads as 1899-12-30
    QDateTime ValidTo;
    std::array<QString, 4> NewAddresses;
    QString ReadTimeText;
    QDateTime ReadTime;  // invalid when the text is no date
    qint64 DocType = 0;  // scanned documents: 1 ID card, 2 driving permit, 3 passport
};

enum class HtmlTemplate { Card, Scanned };

// The 25 head lines and the 3 foot lines.
QStringList HtmlHead();
QStringList HtmlFoot();

// One record block. photoRef is the image's src (escaped here); an empty
// photoRef leaves the portrait cell without an image.
QStringList HtmlRecordBlock(const HtmlRecord& record, int number, HtmlTemplate kind, int programType,
                            const QString& photoRef);

// Lines joined with CR LF after each, in GBK.
QByteArray JoinLines(const QStringList& lines);

// The portrait file name of a record inside the photos folder: the number's
// ASCII letters and digits (anything else "_"), "photo_<n>" for an empty
// one, "_2", "_3" ... for a name already used; ".jpg" appended. Never leaves
// the folder.
QString PhotoFileName(const QString& code, int number, QSet<QString>& used);

// The page's base name (file name without its last extension) and its photos folder.
QString PageBaseName(const QString& fileName);
QString PhotoFolderOf(const QString& fileName);

// The status text while the i-th (from 1) of n records is written.
QString HtmlProgressText(int i, int n);
// The clock text with seconds left in panel 1 after an HTML export.
QString ExportClockText(const QDateTime& t);

} // namespace exportlist
