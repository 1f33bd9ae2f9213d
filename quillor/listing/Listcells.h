#pragma once
// The texts of history-list rows, formatted once per row from the bound
// query by the fill: fixed forms for the record modes, one text per table
// column for the watch lists.
#include "Listitem.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace database {
class Dataset;
}

// Document-type names by code: 0 chip card, 1 first-generation card,
// 2 driving permit, 3 passport.
extern const std::array<QStringView, 4> DocumentTypeNames;

// The stored end of validity that means long-term.
inline const QDate LongTermEnd{2100, 2, 8};

// Fills the row's cells from the current record of a record query (the
// record tables' columns in their stored order; scanned records also have
// 证件类型). False for a scanned record of another type than 1-3: its
// cells stay empty. Throws database::Error for a value that does not convert
// or a missing field. Cells that are a stored text unchanged refer to it in
// the store, which must be one for this query's rows (without one, the row
// gets a store of its own).
bool FormatRecordCells(const database::Dataset& query, bool scanned, ListItemData& row,
                       ListCellStore* store = nullptr);

// The shown fields of a watch-list query: every field but 序号, in order.
QStringList WatchListColumns(const database::Dataset& query);
// One cell per shown field; 照片 reads 有 or 无.
void FormatWatchListCells(const database::Dataset& query, ListItemData& row);
