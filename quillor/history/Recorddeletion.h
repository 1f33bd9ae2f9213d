#pragma once
// The statements of the history window's deletions: records by key in
// batches, and whole periods of the record trees as half-open date ranges.
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class QTreeWidgetItem;

namespace recorddeletion {

// A statement by key is sent once its GBK text passes this many bytes.
inline constexpr int KeyStatementBytes = 65400;

// "DELETE FROM <table> WHERE 编号 in (k1,k2,...)" statements; each one closed
// as soon as it grows past KeyStatementBytes, the rest in a closing one.
QStringList KeyStatements(const QString& table, const std::vector<qint64>& keys);

// The period of a tree node: [first, end) of its day, month or year.
struct Period {
    QDate first;
    QDate end;
};
// From the node texts ("2024年", "05月", "06日"); an invalid first date for a
// text that is not one.
Period NodePeriod(const QTreeWidgetItem* node);

// Records and day rows of a period, each bound inclusive below and exclusive above.
QString RecordsInPeriod(const QString& table, const Period& p);
QString DayRowsInPeriod(const QString& dayTable, const Period& p);

} // namespace recorddeletion
