// The history window's export command and its writer: the selected rows as
// text, spreadsheet text or an HTML page with a folder of portraits.
#include "Exportwriter.h"
#include "Virtuallistview.h"
#include "atomicfile.h"
#include "dialogs.h"
#include "error.h"
#include "gbk_qt.h"
#include "history/History.h"
#include "history/Photoformat.h"
#include "history/Waitcursor.h"
#include "query.h"
#include "reading/Globals.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>

namespace {

const QString kSaveAs = QStringLiteral("另存为");
// The filters shrink by one format at a time: all three, then without HTML, then text alone.
const QString kFilterAll =
    QStringLiteral("文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls|Html文件 (*.html)|*.html");
const QString kFilterNoHtml = QStringLiteral("文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls");
const QString kFilterText = QStringLiteral("文本文件 (*.txt)|*.txt");
const QString kWriteError = QStringLiteral("文件写入错误,请查看磁盘剩余空间是否足够!");

// The dot is included and the case folded, so "List.XLS" gives ".xls". The whole path is searched,
// which is why the export command first adds an extension to a bare file name.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot).toLower();
}

// The column is looked up first, as a recordset may lack it; an absent one reads as empty text.
QString fieldText(const database::Dataset& q, const QString& name)
{
    return q.fieldIndex(name) < 0 ? QString() : q.field(name).asString();
}

qint64 fieldInteger(const database::Dataset& q, const QString& name)
{
    return q.fieldIndex(name) < 0 ? 0 : q.field(name).asInteger();
}

// An absent column gives a fixed valid date, but a value that cannot be converted gives an invalid
// one. The page writer tells them apart: an invalid time prints as empty text or falls back to the
// stored text.
QDateTime fieldDateTime(const database::Dataset& q, const QString& name)
{
    if (q.fieldIndex(name) < 0)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    try {
        return q.field(name).asDateTime();
    } catch (const database::Error&) {
        return {};
    }
}

// Reads the record the recordset stands on, so the caller must set the record number first.
exportlist::HtmlRecord readHtmlRecord(const database::Dataset& q)
{
    exportlist::HtmlRecord r;
    r.Code = fieldText(q, QStringLiteral("公民身份号码"));
    r.Name = fieldText(q, QStringLiteral("姓名"));
    r.Sex = fieldInteger(q, QStringLiteral("性别"));
    r.Nation = fieldInteger(q, QStringLiteral("民族"));
    r.BirthText = fieldText(q, QStringLiteral("出生日期"));
    if (!r.BirthText.isEmpty())
        r.Birth = fieldDateTime(q, QStringLiteral("出生日期")).date();
    r.Address = fieldText(q, QStringLiteral("住址"));
    r.Agency = fieldText(q, QStringLiteral("签发机关"));
    r.ValidFrom = fieldDateTime(q, QStringLiteral("有效开始日期"));
    r.ValidTo = fieldDateTime(q, QStringLiteral("有效结束日期"));
    for (int k = 0; k < 4; ++k)
        r.NewAddresses[std::size_t(k)] = fieldText(q, QStringLiteral("追加地址%1").arg(k + 1));
    r.ReadTimeText = fieldText(q, QStringLiteral("读证时间"));
    r.ReadTime = fieldDateTime(q, QStringLiteral("读证时间"));
    r.DocType = fieldInteger(q, QStringLiteral("证件类型"));
    return r;
}

// Asks lstat, which reports on the link itself where stat would follow it. A path that does not
// exist counts as no link.
bool isSymbolicLink(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

void THistoryForm::ExportToolButtonClick()
{
    const int selected = SelectedRowCount();
    const bool watch = IsWatchListMode(ListMode);
    QString title = kSaveAs;
    QString filter = kFilterAll;
    // The watch list comes first because it exports as text whatever the count. Then the
    // spreadsheet limit is tested before the HTML limit; the other way round, a count above both
    // would still be offered the spreadsheet format.
    if (watch) {
        title = QStringLiteral("另存为(记录数超过html导出上限[%1])").arg(exportlist::HtmlRowLimit);
        filter = kFilterText;
    } else if (selected > exportlist::SpreadsheetRowLimit) {
        title = QStringLiteral("另存为(记录数超过html导出上限[%1]和xls上限[%2])")
                    .arg(exportlist::HtmlRowLimit)
                    .arg(exportlist::SpreadsheetRowLimit);
        filter = kFilterText;
    } else if (selected > exportlist::HtmlRowLimit) {
        title = QStringLiteral("另存为(记录数超过html导出上限[%1])").arg(exportlist::HtmlRowLimit);
        filter = kFilterNoHtml;
    }
    QString fileName = dialogs::service().saveFile(this, title, QString(), filter);
    if (fileName.isEmpty())
        return;
    // The default extension, for a name typed without one.
    if (!QFileInfo(fileName).fileName().contains(u'.'))
        fileName += QStringLiteral(".txt");
    // Measured in encoded bytes, not characters, and after the default extension is added, so that
    // counts too.
    if (gbk::byteLength(fileName) > exportlist::PathByteLimit) {
        dialogs::message(nullptr, QStringLiteral("文件名过长，导出未进行!"), QStringLiteral("警告"), dialogs::Icon::Warning);
        return;
    }
    const QString ext = extensionOf(fileName);
    const QString shortName = QFileInfo(fileName).fileName();
    // Looks at the name up to its first dot: "a>b.txt" is refused for the stem "a>b".
    if (shortName.left(std::max<qsizetype>(0, shortName.indexOf(u'.'))).contains(u'>')) {
        SetStatusText(QStringLiteral("导出文件名不正确,文件导出不成功!"));
        return;
    }
    if (QFileInfo::exists(fileName)) {
        // Opened without truncating: a refused export leaves the file as it was.
        QFile probe(fileName);
        if (!probe.open(QIODevice::ReadWrite)) {
            SetStatusText(QStringLiteral("该文件正在使用中,文件导出不成功!"));
            return;
        }
    }
    WaitCursor cursor;
    // The dialog's filter does not bind a typed name, so the format and then the row limits are
    // checked again here.
    const bool allowed = watch ? ext == u".txt" : (ext == u".txt" || ext == u".xls" || ext == u".html");
    if (!allowed) {
        SetStatusText(QStringLiteral("不支持的导出文件格式,文件导出不成功!"));
        return;
    }
    if (!watch && ((ext == u".html" && selected > exportlist::HtmlRowLimit) ||
                   (ext == u".xls" && selected > exportlist::SpreadsheetRowLimit))) {
        SetStatusText(QStringLiteral("超过容量限制，不进行导出!"));
        return;
    }
    // Painted at once, because an update would wait for the event loop while this handler keeps
    // the thread busy.
    repaint();
    SetStatusText(QStringLiteral("正在导出文件..."));
    StatusBar1->repaint();
    Button3->setEnabled(false);
    ToSearchButton->setEnabled(false);
    SecachBlBtn->setEnabled(false);

    std::vector<int> rows;
    for (const QModelIndex& index : RecsListView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives rows in no promised order; sorting makes the file and its
    // numbering follow the list from top to bottom.
    std::sort(rows.begin(), rows.end());
    SetStatusText(ExportList(fileName, rows) ? QStringLiteral("导出文件成功!") : QStringLiteral("导出文件不成功!"));

    cursor.restore();
    Button3->setEnabled(true);
    ToSearchButton->setEnabled(true);
    SecachBlBtn->setEnabled(true);
}

// Returns true once the output file is written. Text and spreadsheet exports take the cells as the
// list shows them, while the HTML export reads the records from ListQuery, moving its position.
bool THistoryForm::ExportList(const QString& fileName, const std::vector<int>& rows)
{
    const QString ext = extensionOf(fileName);
    if (ext != u".txt" && ext != u".xls" && ext != u".html")
        return false;
    if (FillThread)
        StopFill();
    WaitCursor cursor;

    // A watch list enters this branch even with ".html", so that the next test refuses it instead
    // of letting it reach the page writer.
    if (ext != u".html" || IsWatchListMode(ListMode)) {
        if (IsWatchListMode(ListMode) && ext != u".txt")
            return false;
        QStringList captions;
        for (int c = 0; c < ListColumnCount(); ++c)
            captions << ListColumnCaption(c);
        // Stays -1 when no column gets an apostrophe, which includes the case where the user has
        // hidden that column. The mark keeps a spreadsheet from reading a long number as a numeric
        // value and rounding it.
        int idColumn = -1;
        if (ext == u".xls" && !IsWatchListMode(ListMode))
            idColumn = int(captions.indexOf(ColumnCaption(ListMode, 6)));
        // The writer counts from 0 within the selection. With rows 3 and 7 selected, its row 1 is
        // list row 7, numbered 2 in the file.
        const QByteArray bytes = exportlist::TextFile(
            captions, int(rows.size()),
            [&](int r, int c) { return model_->cellText(rows[std::size_t(r)], c); }, idColumn);
        if (!systemlayer::writeFileAtomically(fileName, bytes)) {
            dialogs::message(this, kWriteError, QStringLiteral("警告"), dialogs::Icon::Warning);
            return false;
        }
        return true;
    }

    // The HTML page: record data from the recordset, portraits beside it.
    const QString folder = exportlist::PhotoFolderOf(fileName);
    // For "list.html" the base is "list" and the folder "list.photos". The references built below
    // repeat that pattern and must change with PhotoFolderOf.
    const QString base = exportlist::PageBaseName(fileName);
    // A link there could point anywhere: it is neither followed nor replaced.
    if (isSymbolicLink(folder))
        return false;
    // Portraits of an earlier export go with the old folder. The link test has to come before
    // this, since exists follows links and reports false for a broken one.
    if (QFileInfo::exists(folder) && !TKVODB().DeleteFolder(folder))
        return false;
    // Creates one level and fails if the folder is still there. Up to here a plain return is
    // enough; the timer and the progress bar below need cleanUp.
    if (!QDir().mkdir(folder))
        return false;

    SystemTimer->stop();
    StatusPanelRect = StatusPanel1->geometry();
    ExportProgressBar = new QProgressBar(StatusBar1);
    ExportProgressBar->setGeometry(StatusPanelRect);
    ExportProgressBar->setRange(0, int(rows.size()));
    ExportProgressBar->setValue(0);
    ExportProgressBar->setTextVisible(false);
    ExportProgressBar->show();
    // Has to run on every way out from here on: it restarts the timer, removes the bar that covers
    // the status panel and puts the clock text back.
    auto cleanUp = [&] {
        cursor.restore();
        delete ExportProgressBar;
        ExportProgressBar = nullptr;
        SystemTimer->start();
        StatusPanel1->setText(exportlist::ExportClockText(QDateTime::currentDateTime()));
        StatusBar1->repaint();
    };

    const auto kind = IsScanMode(ListMode) ? exportlist::HtmlTemplate::Scanned : exportlist::HtmlTemplate::Card;
    QStringList lines = exportlist::HtmlHead();
    QSet<QString> usedNames;
    const int n = int(rows.size());
    try {
        for (int i = 0; i < n; ++i) {
            SetStatusText(exportlist::HtmlProgressText(i + 1, n));
            if (i > 0)
                StatusBar1->repaint();
            const ListItemData* item = GetItemData(rows[std::size_t(i)]);
            // Moves the shared recordset to this row's record; the fields and the photo below are
            // read from that position.
            ListQuery->setRecNo(item->RecNo);
            const exportlist::HtmlRecord record = readHtmlRecord(*ListQuery);
            QByteArray photo = ListQuery->fieldIndex(QStringLiteral("Photo")) < 0
                                   ? QByteArray()
                                   : ListQuery->field(QStringLiteral("Photo")).asBytes();
            // Detection works on a copy, so the bytes written to disk stay exactly those of the
            // record.
            QByteArray probe = photo;
            QString ref;
            // Other formats are left out, as the file name ends in .jpg. The record is still
            // exported, with no image in its table.
            if (!photo.isEmpty() && DetectPhotoFormat(probe) == JpegPhoto) {
                const QString name = exportlist::PhotoFileName(record.Code, i + 1, usedNames);
                if (!systemlayer::writeFileAtomically(QDir(folder).filePath(name), photo)) {
                    dialogs::message(this, kWriteError, QStringLiteral("警告"), dialogs::Icon::Warning);
                    cleanUp();
                    return false;
                }
                // The path is relative, so the page and its folder can be moved together.
                ref = QStringLiteral("./") + base + QStringLiteral(".photos/") + name;
            }
            lines << exportlist::HtmlRecordBlock(record, i + 1, kind, ProgramType, ref);
            ExportProgressBar->setValue(i + 1);
        }
    } catch (const std::exception&) {
        // One record that fails ends the export. The page is not written, and portraits already
        // saved stay in the folder.
        cleanUp();
        return false;
    }
    lines << exportlist::HtmlFoot();
    // Written last, when the portraits it refers to are already on disk.
    if (!systemlayer::writeFileAtomically(fileName, exportlist::JoinLines(lines))) {
        dialogs::message(this, kWriteError, QStringLiteral("警告"), dialogs::Icon::Warning);
        cleanUp();
        return false;
    }
    cleanUp();
    return true;
}
