/*
 * Saves card reads and scanned documents as rows of a Jet database and keeps a day table beside
 * each record table. A save takes the local time once, turns it into the stored text and the day,
 * and passes a callback that fills in the statement to one shared insert routine, which adds the
 * day row in the same transaction. Pruning goes the other way, from the day rows to the records.
 * Database errors in saves and pruning end as a false result, not as an exception. Folder removal
 * works on open directory descriptors and uses no database.
 */
#include "Kvodb.h"
#include "trimtext.h"

#include "Cidcard.h"
#include "connection.h"
#include "connectionstring.h"
#include "dates.h"
#include "error.h"
#include "installsettings.h"
#include "programfolder.h"
#include "query.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <ctime>
#include <functional>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString ReadTimeText;

namespace {

// The numbers in decimal as "%d", each but the last followed by its
// separator: what the saves write with printf formats, without parsing one.
QString numbersText(std::initializer_list<int> numbers, const char* separators)
{
    // An int takes at most 11 characters, so the longest call here, six numbers with five
    // separators, needs at most 71 of these bytes.
    char text[128];
    char* out = text;
    for (const int n : numbers) {
        out = std::to_chars(out, text + sizeof text - 1, n).ptr;
        // The separators run out before the numbers do: with "--" and 2024, 3, 5 the last number
        // meets the terminating zero and gets none, which gives "2024-3-5". Numbers are not
        // padded.
        if (*separators)
            *out++ = *separators++;
    }
    return QString::fromLatin1(text, out - text);
}

// "%d-%d-%d %d:%d:%d"
QString saveTimeText(const QDate& date, const QTime& time)
{
    // The third separator is the blank between date and time, so 5 March 2024, 09:07:00 becomes
    // "2024-3-5 9:7:0".
    return numbersText({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()}, "-- ::");
}

struct LocalTime {
    QDate date;
    QTime time;
};

// The local date and time to the second, without a QDateTime's time zone
// work (the same system rules QDateTime follows).
LocalTime localNow()
{
    // localtime_r need not look at the time zone settings itself, so they are read first.
    tzset();
    // Not time(): it reads a clock that may still be in the second before.
    timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    const std::time_t now = clock.tv_sec;
    std::tm t {};
    if (!localtime_r(&now, &t)) {
        const QDateTime fallback = QDateTime::currentDateTime();
        return {fallback.date(), fallback.time()};
    }
    // tm_year counts from 1900 and tm_mon from 0. A leap second can give tm_sec 60, which would
    // make the QTime invalid, hence the limit of 59.
    return {QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, std::min(t.tm_sec, 59))};
}

} // namespace

QString SaveTimeText(const QDateTime& t)
{
    return saveTimeText(t.date(), t.time());
}

namespace {

// yyyymmdd as yyyy-mm-dd: "-" before the fifth and the seventh digit.
QString validityText(std::int32_t yyyymmdd)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, yyyymmdd).ptr;
    const int n = int(end - digits);
    char text[20];
    int out = 0;
    for (int i = 0; i < n; ++i) {
        // 20240305 has eight digits, so dashes go in before index 4 and index 6: "2024-03-05". A
        // shorter number gets just the dashes it has digits for: 202403 becomes "2024-03" and 0
        // stays "0".
        if ((i == 4 && n > 4) || (i == 6 && n > 6))
            text[out++] = '-';
        text[out++] = digits[i];
    }
    return QString::fromLatin1(text, out);
}

// The stored end of a long-term card.
const QString LongTermEnd = QStringLiteral("2100-02-08");

QString expireEndText(std::int32_t yyyymmdd)
{
    // Zero marks a card without an end date and is stored as 2100-02-08; 20301231 is stored as
    // "2030-12-31".
    return yyyymmdd == 0 ? LongTermEnd : validityText(yyyymmdd);
}

// Blanks and control characters removed at both ends.
QString trimmedIdCode(const CiDCard& card)
{
    return TrimBlanksAndControls(card.IdCodeText());
}

// The card's own bytes, not a copy: the query lives only while the card
// is being saved.
QByteArray photoBytes(const CiDCard& card)
{
    // Both a missing buffer and a size of zero or less count as no photo, and the null array
    // returned here is what leaves the column NULL.
    if (card.PhotoSize <= 0 || !card.PhotoData)
        return QByteArray();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(card.PhotoData.get()), card.PhotoSize);
}

// Sets the values that the three kinds of document share. The birthday comes in as finished text
// because its form depends on the document: a driving permit has only year and month.
void setCommonParams(database::Query& q, const CiDCard& card, const QString& saveTime, const QString& birthday)
{
    q.setParam(QStringLiteral("savetime"), saveTime);
    q.setParam(QStringLiteral("name"), card.NameText());
    q.setParam(QStringLiteral("sex"), int(card.Sex));
    q.setParam(QStringLiteral("birthday"), birthday);
    q.setParam(QStringLiteral("address"), card.AddressText());
    q.setParam(QStringLiteral("idcode"), trimmedIdCode(card));
    q.setParam(QStringLiteral("agency"), card.AgencyText());
    q.setParam(QStringLiteral("blyon"), int(card.InWatchList));
    q.setParam(QStringLiteral("expireend"), expireEndText(card.ExpireEnd));
    // No photo stays NULL, so that a search for records without one finds it.
    q.setParam(QStringLiteral("photo"), photoBytes(card));
}

// Adds to the common values those that chip cards and first-generation cards have: nationality,
// begin of validity and the additional addresses.
void setCardParams(database::Query& q, const CiDCard& card, const QString& saveTime)
{
    setCommonParams(q, card, saveTime,
                    numbersText({card.BirthYear, card.BirthMonth, card.BirthDay}, "--"));
    q.setParam(QStringLiteral("nationality"), int(card.Nationality));
    q.setParam(QStringLiteral("expirebegin"), validityText(card.ExpireBegin));
    // Absent addresses get no value and stay empty.
    static const QString names[] = {QStringLiteral("newadd1"), QStringLiteral("newadd2"), QStringLiteral("newadd3"),
                                    QStringLiteral("newadd4")};
    // The loop below indexes names by address number, so raising MaxNewAddresses without adding
    // names must stop the build.
    static_assert(CiDCard::MaxNewAddresses <= int(std::size(names)));
    // The count comes from the card, so the array's capacity limits the loop as well.
    for (int i = 0; i < card.NewAddressCount && i < CiDCard::MaxNewAddresses; ++i)
        q.setParam(names[i], card.NewAddress[i]);
}

// The two statements for one day table and the name of their parameter. Callers keep them in a
// function-local static, so they are put together once per table.
struct DayRowStatements {
    QString find;
    QString insert;
    QString day;
};

// A table name cannot be a query parameter, so it is written into the text. Pass constants here,
// not input.
DayRowStatements dayRowStatements(const char* dayTable)
{
    const QString table = QString::fromLatin1(dayTable);
    return {QStringLiteral("SELECT RDate FROM %1 WHERE RDate = :day").arg(table),
            QStringLiteral("INSERT INTO %1(RDate) VALUES(:day)").arg(table), QStringLiteral("day")};
}

// The day's row of the day table, unless it has one. The statements' texts
// stay the same from day to day, so that they are translated and prepared once.
void addDayRow(const QString& connection, const DayRowStatements& statements, const QDate& day)
{
    database::Query q(connection);
    q.setSql(statements.find);
    q.setParam(statements.day, day);
    // The second and later records of a day find the row here and add nothing, so the day appears
    // once.
    if (q.hasRows())
        return;
    q.setSql(statements.insert);
    q.setParam(statements.day, day);
    q.execSql();
}

// The record and its day row belong together: both or neither.
bool insertRecord(const QString& connection, const DayRowStatements& dayRow, const QDate& day,
                  const std::function<void(database::Query&)>& prepare)
{
    try {
        // The transaction opens before the first statement and is committed after the last. An
        // error from either insert jumps to the catch and skips the commit, so a record cannot be
        // stored without its day.
        database::Transaction transaction(connection);
        database::Query q(connection);
        // The callback must set the statement text and its parameters but not run it; that happens
        // on the next line.
        prepare(q);
        q.execSql();
        addDayRow(connection, dayRow, day);
        transaction.commit();
        return true;
    } catch (const database::Error&) {
        return false;
    }
}

// Names one day table, its date column, and the record table with the column its days are checked
// against. The texts are UTF-8 because some names are Chinese, so pruneDays decodes them with
// fromUtf8.
struct DayTables {
    const char* days;
    const char* dayColumn;
    const char* records;
    const char* recordColumn;
};

constexpr DayTables ReadingDays{"ReadingDate", "RDate", "KvoTable", "读证时间"};
constexpr DayTables ScanDays{"ReadingODate", "RDate", "KvoOTable", "读证时间"};
constexpr DayTables WatchListDays{"blacklistdate", "修改日期", "blacklist", "修改日期"};

// Goes through the day table and asks for each day whether a record is left. There is no
// transaction around the loop, so an error midway keeps the deletions made before it.
bool pruneDays(const QString& connection, const DayTables& t)
{
    const QString days = QString::fromUtf8(t.days);
    const QString dayColumn = QString::fromUtf8(t.dayColumn);
    const QString records = QString::fromUtf8(t.records);
    const QString recordColumn = QString::fromUtf8(t.recordColumn);
    try {
        database::Query dayRows(connection);
        dayRows.setSql(QStringLiteral("SELECT %1 FROM %2").arg(dayColumn, days));
        dayRows.open();
        for (; !dayRows.eof(); dayRows.next()) {
            const QDate d = dayRows.field(0).asDateTime().date();
            // From the day's first second on: a record stamped 00:00:00
            // belongs to its day.
            database::Query q(connection);
            // For a row of 5 March the range runs from 5 March up to but not including 6 March,
            // which covers times of day as well. One hit is enough to keep the row, hence TOP 1.
            q.setSql(QStringLiteral("SELECT TOP 1 编号 FROM %1 WHERE %2 >= #%3# AND %2 < #%4#")
                         .arg(records, recordColumn, dates::dateToText(d), dates::dateToText(d.addDays(1))));
            q.open();
            if (q.recordCount() > 0)
                continue;
            q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2=#%3#").arg(days, dayColumn, dates::dateToText(d)));
            q.execSql();
        }
        return true;
    } catch (const database::Error&) {
        return false;
    }
}

// Removes the entry name of the folder open as parent, never following a
// symbolic link; true when it is gone.
bool removeEntry(int parent, const char* name)
{
    // Works relative to the parent's descriptor instead of a full path, so renaming a folder
    // higher up cannot lead the removal elsewhere. An entry that is already missing counts as
    // removed.
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // Files and links are unlinked directly; a link to a folder lands here too, because fstatat
    // looked at the link itself.
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours and must be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // The names are collected before anything is deleted, so that the directory does not change
    // while it is being read.
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        // Following "." or ".." would recurse into this folder again or climb out of it.
        if (n != "." && n != "..")
            entries.push_back(n);
    }
    bool removed = true;
    // The recursive call stands before the &&, so the remaining entries are still tried after one
    // has failed.
    for (const std::string& n : entries)
        removed = removeEntry(::dirfd(dir), n.c_str()) && removed;
    ::closedir(dir);
    // rmdir works on an empty folder only, so an entry that could not be removed also keeps its
    // parent folders.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && removed;
}

} // namespace

QString DatabaseConnectionString(const QString& fileName)
{
    // Folder and password are fetched on each call, so a changed password is noticed at the next
    // one.
    const QString folder = systemlayer::programFolder();
    const QString password = database::databasePassword(folder);
    // Every save asks for it: joined again only when a part changed, and
    // then the same text, which the database layer finds its pool by.
    struct Joined {
        QString folder;
        QString fileName;
        QString password;
        QString connectionString;
    };
    // One slot per thread, so no lock is needed. It remembers the last file only: asking for
    // Kvo.mdb and KvoDL.mdb in turn joins the text each time.
    thread_local Joined last;
    if (folder != last.folder || fileName != last.fileName || password != last.password)
        last = {folder, fileName, password, database::jetConnectionString(folder + fileName, password)};
    return last.connectionString;
}

TKVODB::TKVODB()
    : ConnectionString(DatabaseConnectionString(QStringLiteral("Kvo.mdb")))
{
}

TKVODB::~TKVODB() = default;

bool TKVODB::AddCardRecord(const CiDCard& card)
{
    // The record's time and the day row come from this one reading. Two readings around midnight
    // could put the record on one day and the row on another.
    const LocalTime now = localNow();
    const QString saveTime = saveTimeText(now.date, now.time);
    // Set before the insert, so the time of the attempt is there even when the save returns false.
    ReadTimeText = saveTime;
    static const DayRowStatements dayRow = dayRowStatements("ReadingDate");
    return insertRecord(ConnectionString, dayRow, now.date, [&](database::Query& q) {
        q.setSql(QStringLiteral(
            "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
            "Photo,追加地址1,追加地址2,追加地址3,追加地址4,是否黑名单)\n"
            "VALUES(:savetime,:name,:sex,:nationality,:birthday,:address,:idcode,:agency,:expirebegin,:expireend,"
            ":photo,:newadd1,:newadd2,:newadd3,:newadd4,:blyon)"));
        setCardParams(q, card, saveTime);
    });
}

bool TKVODB::AddScanRecord(const CiDCard& card, int docType)
{
    const LocalTime now = localNow();
    const QString saveTime = saveTimeText(now.date, now.time);
    static const DayRowStatements dayRow = dayRowStatements("ReadingODate");
    return insertRecord(ConnectionString, dayRow, now.date, [&](database::Query& q) {
        // The type selects the columns: 1 stores the full set of a card, 2 leaves out nationality,
        // validity and additional addresses, and other values keep the end of validity but not its
        // beginning.
        if (docType == 1) {
            q.setSql(QStringLiteral(
                "INSERT INTO KvoOTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,"
                "有效结束日期,Photo,追加地址1,追加地址2,追加地址3,追加地址4,是否黑名单,证件类型)\n"
                "VALUES(:savetime,:name,:sex,:nationality,:birthday,:address,:idcode,:agency,:expirebegin,:expireend,"
                ":photo,:newadd1,:newadd2,:newadd3,:newadd4,:blyon,:readtype)"));
            setCardParams(q, card, saveTime);
        } else if (docType == 2) {
            // A driving permit carries no birth day.
            q.setSql(QStringLiteral(
                "INSERT INTO KvoOTable(读证时间,姓名,性别,出生日期,住址,公民身份号码,签发机关,Photo,是否黑名单,证件类型)\n"
                "VALUES(:savetime,:name,:sex,:birthday,:address,:idcode,:agency,:photo,:blyon,:readtype)"));
            // Born in May 1980 is stored as "1980-5".
            setCommonParams(q, card, saveTime, numbersText({card.BirthYear, card.BirthMonth}, "-"));
        } else {
            q.setSql(QStringLiteral(
                "INSERT INTO KvoOTable(读证时间,姓名,性别,出生日期,住址,公民身份号码,签发机关,有效结束日期,Photo,"
                "是否黑名单,证件类型)\n"
                "VALUES(:savetime,:name,:sex,:birthday,:address,:idcode,:agency,:expireend,:photo,:blyon,:readtype)"));
            setCommonParams(q, card, saveTime,
                            numbersText({card.BirthYear, card.BirthMonth, card.BirthDay}, "--"));
        }
        // Shared by the three statements and stored as passed in: a type of 7 takes the last
        // branch and is saved as 7.
        q.setParam(QStringLiteral("readtype"), docType);
    });
}

bool TKVODB::PruneDates(bool records)
{
    // The watch list lives in a database file of its own, so the false case needs a different
    // connection string.
    return records ? pruneDays(ConnectionString, ReadingDays)
                   : pruneDays(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")), WatchListDays);
}

bool TKVODB::PruneScanDates(bool records)
{
    return records ? pruneDays(ConnectionString, ScanDays) : PruneDates(false);
}

bool TKVODB::DeleteFolder(const QString& path)
{
    QString p = path;
    // "/a/b//" becomes "/a/b". The size check keeps "/" from turning into an empty path.
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const QString parent = QDir::cleanPath(p + QStringLiteral("/.."));
    const QString name = p.mid(p.lastIndexOf(u'/') + 1);
    // These names would mean the root, the current folder or the one above, so they are refused
    // before anything is touched.
    if (name.isEmpty() || name == u"." || name == u".." || p == u"/")
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
        return errno == ENOENT;
    // removeEntry needs the parent's descriptor: "/a" for "/a/b", and the current folder for a
    // name without a slash.
    const int fd = ::open(QFile::encodeName(p.contains(u'/') ? parent : QStringLiteral(".")).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool removed = removeEntry(fd, QFile::encodeName(name).constData());
    ::close(fd);
    return removed;
}

int TKVODB::FileSizeKB(const QString& fileName)
{
    QFile file(QDir(systemlayer::programFolder()).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 kb = file.size() / 1024;
    // 1536 bytes give 1 and 1000 bytes give 0, the same as a file that cannot be opened. Sizes
    // beyond the int range are held at INT_MAX.
    return kb > INT_MAX ? INT_MAX : int(kb);
}
