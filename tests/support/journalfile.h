#pragma once
// Whether a database's rollback journal holds a transaction: the journal
// stays on disk between transactions with its header zeroed, so only a
// header with something in it means a write has begun and not yet ended.
#include <QFile>

#include <algorithm>

namespace testsupport {

inline bool journalInUse(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Magic, record count, nonce, original size, sector and page size.
    const QByteArray header = f.read(28);
    return std::any_of(header.begin(), header.end(), [](char c) { return c != 0; });
}

} // namespace testsupport
