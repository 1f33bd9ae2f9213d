#pragma once
// Running translated statements on a handle: binding, reading rows,
// applying changes.
#include "jetsql.h"
#include "pool.h"
#include "resultdata.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariant>

#include <utility>
#include <vector>

namespace database::detail {

struct Parameters {
    const std::vector<std::pair<QString, QVariant>>& named; // lower-case names
    const QMap<int, QVariant>& positional;
    const QSet<int>& dates;                // parameters that feed date columns
};

// The Jet statement translated against the handle's schema.
jetsql::Translation translateFor(Handle& handle, const QString& jetSql);

// Runs a statement returning rows and keeps them; no lock stays held.
std::shared_ptr<const ResultData> readRows(Lease& lease, const QString& nativeSql, const Parameters& parameters);

// Whether a statement returning rows returns one; the rows are not read.
bool hasRow(Handle& handle, const QString& nativeSql, const Parameters& parameters);

// Runs the statements in order (inside one savepoint when there are
// several); the number of rows they changed.
int runStatements(Handle& handle, const QStringList& nativeSql, const Parameters& parameters);

// The bytes of bound texts: they must outlive the statement's run. A few
// short texts fit in the holder itself; bound values of more go on the heap.
class HeldBytes {
public:
    HeldBytes() = default;
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    // Room for at most size bytes, which stays where it is until the holder
    // ends; give back what was not written with used().
    char* room(qsizetype size);
    void used(const char* end);
    // Bytes kept as they are.
    const QByteArray& keep(QByteArray bytes);

private:
    char local_[1024];
    qsizetype localUsed_ = 0;
    std::vector<QByteArray> heap_;
};

void bindParameters(Handle& handle, sqlite3_stmt* statement, const Parameters& parameters, HeldBytes& held);

bool isDateType(const char* declaredType);

} // namespace database::detail
