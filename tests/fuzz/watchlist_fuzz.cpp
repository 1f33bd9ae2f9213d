// The files of a watch-list import folder as the import reads them: the
// version record, the list header, the data file through the text driver
// (with a description file of the folder) and the photo index. Parts of the
// input, in that order: version, header, data, schema.ini, photo index.
#include "connection.h"
#include "error.h"
#include "fuzzinput.h"
#include "history/Watchfolder.h"
#include "texttable.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = fuzzinput::parts(data, size);
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };
    const QString folder = QString::fromStdString(fuzzinput::folder());

    const QString name = watchlist::listNameFromVersion(QByteArray(part(0).data(), qsizetype(part(0).size())));
    (void)watchlist::isAcceptableListName(name);

    watchlist::ListHeader header;
    const std::string headerPath = fuzzinput::writeFile(watchlist::HeaderFile.toStdString(), part(1));
    (void)watchlist::readListHeader(QString::fromStdString(headerPath), header);

    fuzzinput::writeFile(watchlist::DataFile.toStdString(), part(2));
    const std::string schema = fuzzinput::writeFile("schema.ini", part(3));
    try {
        (void)database::textTableFormat(folder, watchlist::DataFile);
        database::TextTableReader reader(folder, watchlist::DataFile);
        QStringList row;
        while (reader.next(row))
            if (row.size() != reader.columns().size())
                __builtin_trap();
        (void)database::countTextTableRows(folder, watchlist::DataFile, 1000);
    } catch (const database::Error&) {
    }
    std::remove(schema.c_str());

    const std::string_view index = part(4);
    for (size_t at = 0; at + watchlist::PhotoEntryBytes <= index.size(); at += watchlist::PhotoEntryBytes) {
        const watchlist::PhotoEntry e = watchlist::photoEntryFrom(index.data() + at);
        if (watchlist::photoEntryFits(e, qint64(index.size()))
            && (e.offset < 0 || e.length > watchlist::MaxPhotoBytes || qint64(e.offset) + e.length > qint64(index.size())))
            __builtin_trap();
    }
    return 0;
}
