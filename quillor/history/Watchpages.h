#pragma once
// Browsing a watch list and searching it, 100 rows a page. A list's page n
// is the rows whose 序号 lies in ((n-1)*100, n*100]; a search keeps the
// 序号 each of its pages starts at, so every page of a list or a result
// is read through the unique index on 序号 in the same time, however far
// back it lies. The window shows the opened pages through its list engine.
#include "error.h"
#include "query.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace watchlist {

inline constexpr quint32 PageRows = 100;
inline const QString RowNumberColumn = QStringLiteral("序号");
inline const QString PhotoColumn = QStringLiteral("照片");

// What the page bar shows. All 0 when there is nothing to page through.
struct PageBar {
    quint32 rowCount = 0;
    quint32 pageNumber = 0;
    quint32 pageCount = 0;
    quint32 lastPageRows = 0;
};

// Page 1 of rows rows; all 0 for no rows.
PageBar FirstPageOf(quint32 rows);
// The page edit's text and the page count label ("/3"); empty for no pages.
QString PageNumberText(const PageBar& bar);
QString PageCountText(const PageBar& bar);

enum class PageCommand { First, Prior, Next, Last };
// The page a command goes to; nullopt when it does nothing there.
std::optional<quint32> PageAfter(PageCommand command, const PageBar& bar);
// The page typed into the page edit; nullopt for a text that is not a
// whole number within 1..pageCount.
std::optional<quint32> PageFromText(const QString& text, const PageBar& bar);

enum class SearchKind { Contains, HasValue, HasNoValue };

struct WatchSearch {
    QString list;
    QString column;
    SearchKind kind = SearchKind::Contains;
    QString value; // for Contains; "%" and "_" in it act as wildcards
};

// The search's kind from the photo choice ("有": has a photo).
SearchKind PhotoSearchKind(const QString& choice);

// The columns a search can use: the list's columns in table order but 序号.
// Throws database::Error.
QStringList SearchableColumns(const QString& kvodl, const QString& list);

// The status text of a failed search, by the error's class.
QString SearchFailureText(const database::Error& error);

class WatchListPager {
public:
    explicit WatchListPager(QString kvodl);

    // Counts the list and goes to its page 1. False when the count fails or
    // the list is empty; the bar is then cleared.
    bool ChooseList(const QString& list);
    // Runs the search and goes to page 1 of its result; the number of rows.
    // With none the bar is cleared. Throws database::Error.
    quint32 Search(const WatchSearch& search);

    void SetPage(quint32 page);
    const PageBar& Bar() const { return bar_; }
    bool ShowsResult() const { return result_; }
    const WatchSearch& LastSearch() const { return search_; }

    // The current page, opened; nullptr when there are no rows to show.
    // Throws database::Error.
    std::unique_ptr<database::Query> OpenPage() const;

private:
    QString kvodl_;
    QString list_;
    bool result_ = false;
    WatchSearch search_;
    std::vector<qint64> resultPageStarts_;
    PageBar bar_;
};

} // namespace watchlist
