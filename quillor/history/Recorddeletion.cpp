/*
 * Builds DELETE statements as text and runs none of them. Keys are gathered into batches, while a
 * tree node goes through NodePeriod, whose result the two range builders put into a date
 * condition. Test the period's first date before building from it, since a node that cannot be
 * read gives null dates.
 */
#include "Recorddeletion.h"

#include "dates.h"
#include "gbk_qt.h"

#include <QTreeWidgetItem>

namespace recorddeletion {

QStringList KeyStatements(const QString& table, const std::vector<qint64>& keys)
{
    const QString head = QStringLiteral("DELETE FROM %1 WHERE 编号 in (").arg(table);
    const qsizetype headBytes = gbk::byteLength(head);
    QStringList out;
    QString sql;
    qsizetype bytes = 0;
    for (const qint64 key : keys) {
        if (sql.isEmpty()) {
            sql = head;
            bytes = headBytes;
        }
        const QString value = QString::number(key) + u',';
        sql += value;
        bytes += value.size(); // digits and "," are one byte each
        // Tested after the key is added, so a statement can pass the limit by its last key. The
        // final comma becomes the bracket: "in (7,8," ends as "in (7,8)". No keys give no
        // statement.
        if (bytes > KeyStatementBytes) {
            sql.back() = u')';
            out << sql;
            sql.clear();
        }
    }
    if (!sql.isEmpty()) {
        sql.back() = u')';
        out << sql;
    }
    return out;
}

Period NodePeriod(const QTreeWidgetItem* node)
{
    std::vector<const QTreeWidgetItem*> chain;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        chain.insert(chain.begin(), n);
    bool ok = chain.size() >= 1 && chain.size() <= 3;
    // A level the chain lacks counts as 1: "2024年" with "05月" gives 1 May 2024, and the month's
    // period ends before 1 June.
    auto part = [&](std::size_t level, int chars) {
        if (level >= chain.size())
            return 1;
        bool good = false;
        const int v = chain[level]->text(0).left(chars).toInt(&good);
        ok = ok && good;
        return v;
    };
    const QDate first(part(0, 4), part(1, 2), part(2, 2));
    if (!ok || !first.isValid())
        return {};
    switch (chain.size()) {
    case 1: return {first, first.addYears(1)};
    case 2: return {first, first.addMonths(1)};
    default: return {first, first.addDays(1)};
    }
}

QString RecordsInPeriod(const QString& table, const Period& p)
{
    return QStringLiteral("DELETE FROM %1 WHERE 读证时间 >= #%2# AND 读证时间 < #%3#")
        .arg(table, dates::dateToText(p.first), dates::dateToText(p.end));
}

QString DayRowsInPeriod(const QString& dayTable, const Period& p)
{
    return QStringLiteral("DELETE FROM %1 WHERE RDate >= #%2# AND RDate < #%3#")
        .arg(dayTable, dates::dateToText(p.first), dates::dateToText(p.end));
}

} // namespace recorddeletion
