#pragma once
// The raw peers' record: the same holder the program's saves store, bound
// to the first eleven parameters of a plain prepared insert (save time,
// name, sex, nation, birth, address, number, authority, validity start and
// end, photo). The caller includes sqlite3.h with the codec.
#include <QByteArray>

namespace benchsample {

inline void BindRecord(sqlite3_stmt* insert, const QByteArray& photo)
{
    const auto text = [insert](int i, const char* value) { sqlite3_bind_text(insert, i, value, -1, SQLITE_STATIC); };
    text(1, "2024-05-07 09:03:07");
    text(2, "张三");
    sqlite3_bind_int(insert, 3, 1);
    sqlite3_bind_int(insert, 4, 1);
    text(5, "1980-05-07 00:00:00");
    text(6, "北京市东城区某某路1号");
    text(7, "11010119800507001X");
    text(8, "北京市公安局东城分局");
    text(9, "2005-03-07 00:00:00");
    text(10, "2025-03-07 00:00:00");
    sqlite3_bind_blob(insert, 11, photo.constData(), int(photo.size()), SQLITE_STATIC);
}

} // namespace benchsample
