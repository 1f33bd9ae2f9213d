/*
 * Splits a watch list, or the result of a search in it, into pages and opens the query for the
 * current one. ChooseList or Search sets the mode and fills the page bar; PageAfter or
 * PageFromText then proposes a page, SetPage stores it and OpenPage runs the query. A whole list
 * is paged by ranges of 序号, a search result by the 序号 that Search noted at the start of each page.
 */
#include "Watchpages.h"

#include "connection.h"
#include "error.h"

namespace watchlist {
namespace {

using database::Query;

// The column name goes into the text in brackets, since SQL can't bind an identifier; the Contains
// form leaves :value for bindValue to fill.
QString condition(const WatchSearch& search)
{
    const QString column = database::bracketName(search.column);
    switch (search.kind) {
    case SearchKind::HasValue:
        return column + QStringLiteral(" IS NOT NULL");
    case SearchKind::HasNoValue:
        return column + QStringLiteral(" IS NULL");
    case SearchKind::Contains:
        break;
    }
    return column + QStringLiteral(" LIKE :value");
}

void bindValue(Query& q, const WatchSearch& search)
{
    // The other two conditions have no :value to bind.
    if (search.kind == SearchKind::Contains)
        q.setParam(QStringLiteral("value"), QString(u'%' + search.value + u'%'));
}

} // namespace

PageBar FirstPageOf(quint32 rows)
{
    if (rows == 0)
        return PageBar{};
    // A remainder adds a last, partly filled page: PageRows + 1 rows give two pages and a
    // remainder of 1, while exactly 2 * PageRows give two pages and 0.
    return PageBar{rows, 1, rows / PageRows + (rows % PageRows ? 1 : 0), rows % PageRows};
}

QString PageNumberText(const PageBar& bar)
{
    return bar.pageCount ? QString::number(bar.pageNumber) : QString();
}

QString PageCountText(const PageBar& bar)
{
    return bar.pageCount ? u'/' + QString::number(bar.pageCount) : QString();
}

std::optional<quint32> PageAfter(PageCommand command, const PageBar& bar)
{
    const quint32 n = bar.pageNumber;
    switch (command) {
    case PageCommand::First:
        if (n > 1)
            return 1u;
        break;
    case PageCommand::Prior:
        if (n > 1)
            return n - 1;
        break;
    case PageCommand::Next:
        if (n + 1 <= bar.pageCount)
            return n + 1;
        break;
    case PageCommand::Last:
        if (n < bar.pageCount)
            return bar.pageCount;
        break;
    }
    return std::nullopt;
}

std::optional<quint32> PageFromText(const QString& text, const PageBar& bar)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Checked in 64 bits before narrowing, so a huge number is refused instead of wrapping to a
    // valid page.
    if (!ok || n < 1 || n > qint64(bar.pageCount))
        return std::nullopt;
    return quint32(n);
}

SearchKind PhotoSearchKind(const QString& choice)
{
    // Any choice other than 有 searches for rows without a value.
    return choice == QStringLiteral("有") ? SearchKind::HasValue : SearchKind::HasNoValue;
}

QStringList SearchableColumns(const QString& kvodl, const QString& list)
{
    Query q(kvodl);
    q.setSql(QStringLiteral("SELECT TOP 1 * FROM %1").arg(database::bracketName(list)));
    q.open();
    QStringList columns = q.fieldNames();
    columns.removeAll(RowNumberColumn);
    return columns;
}

QString SearchFailureText(const database::Error& error)
{
    switch (error.kind()) {
    case database::ErrorKind::Command:
        return QStringLiteral("查询条件不正确!");
    case database::ErrorKind::Open:
        return QStringLiteral("数据库打开出错!");
    case database::ErrorKind::Other:
        break;
    }
    return QStringLiteral("查询不成功!");
}

WatchListPager::WatchListPager(QString kvodl)
    : kvodl_(std::move(kvodl))
{
}

bool WatchListPager::ChooseList(const QString& list)
{
    // Cleared before the query, so a failure leaves no page of the former list to open.
    bar_ = PageBar{};
    result_ = false;
    list_ = list;
    try {
        Query q(kvodl_);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(database::bracketName(list)));
        q.open();
        bar_ = FirstPageOf(quint32(qBound<qint64>(0, q.field(0).asInteger(), UINT32_MAX)));
    } catch (const database::Error&) {
        return false;
    }
    // False means either a failed query or a list without rows.
    return bar_.rowCount > 0;
}

quint32 WatchListPager::Search(const WatchSearch& search)
{
    // A database error passes to the caller, with the former pages already dropped.
    bar_ = PageBar{};
    result_ = true;
    search_ = search;
    resultPageStarts_.clear();
    Query q(kvodl_);
    q.setSql(QStringLiteral("SELECT 序号 FROM %1 WHERE %2 ORDER BY 序号")
                 .arg(database::bracketName(search.list), condition(search)));
    bindValue(q, search);
    q.open();
    const int rows = q.recordCount();
    // Record numbers start at 1, so the steps are 1, 1 + PageRows and so on; page n's first 序号
    // lands at index n - 1.
    for (int first = 1; first <= rows; first += int(PageRows)) {
        q.setRecNo(first);
        resultPageStarts_.push_back(q.field(0).asInteger());
    }
    bar_ = FirstPageOf(quint32(rows));
    return quint32(rows);
}

void WatchListPager::SetPage(quint32 page)
{
    if (page >= 1 && page <= bar_.pageCount)
        bar_.pageNumber = page;
}

std::unique_ptr<database::Query> WatchListPager::OpenPage() const
{
    if (bar_.pageNumber == 0)
        return nullptr;
    auto q = std::make_unique<Query>(kvodl_);
    if (result_) {
        // Same condition and order as in Search, so PageRows matches from the stored 序号 onward
        // make up the page.
        q->setSql(QStringLiteral("SELECT TOP %1 * FROM %2 WHERE %3 AND 序号 >= :start ORDER BY 序号")
                      .arg(PageRows)
                      .arg(database::bracketName(search_.list), condition(search_)));
        bindValue(*q, search_);
        q->setParam(QStringLiteral("start"), resultPageStarts_[bar_.pageNumber - 1]);
    } else {
        // Page 2 covers 序号 PageRows + 1 to 2 * PageRows; this relies on 序号 running from 1 without
        // gaps.
        const qint64 last = qint64(bar_.pageNumber) * PageRows;
        q->setSql(QStringLiteral("SELECT * FROM %1 WHERE 序号 > %2 AND 序号 <= %3 ORDER BY 序号")
                      .arg(database::bracketName(list_))
                      .arg(last - PageRows)
                      .arg(last));
    }
    q->open();
    return q;
}

} // namespace watchlist
