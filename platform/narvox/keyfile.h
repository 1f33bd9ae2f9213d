#pragma once
// The "key = value" text files of the simulated reader (device.ini,
// inject.ini and card files): UTF-8, one setting a line, "#" starts a comment
// line, keys without regard to case.
#include "atomicfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace narvox {

struct KeyEntry {
    QString key;   // lower case
    QString value; // trimmed
    int line = 0;
};

struct KeyFile {
    QString path;
    bool exists = false;
    QList<KeyEntry> entries;
    QStringList errors; // "path:line: message"

    // A message about one entry, in the form of the errors above.
    QString problem(const KeyEntry& entry, const QString& message) const;
    QString problem(const QString& message) const;
};

// Larger files are not settings a person wrote.
inline constexpr qint64 MaxKeyFileSize = 64 * 1024;

// What one look at a file found: enough to tell whether it changed since.
struct FileSnapshot {
    bool exists = false; // as QFile::exists would say
    bool opened = false; // opened for reading (never a folder)
    qint64 size = 0;
    QByteArray bytes;    // read when size is within the limit asked for
    bool operator==(const FileSnapshot&) const = default;
};

FileSnapshot snapshotFile(const QString& path, qint64 limit);

// Reads the file; a missing file gives exists false and no errors.
KeyFile readKeyFile(const QString& path);
// The same for a file as a snapshot of at most MaxKeyFileSize found it.
KeyFile parseKeyFile(const QString& path, const FileSnapshot& file);

// Files are written through systemlayer::writeFileAtomically (atomicfile.h):
// a reader sees the old or the new contents, never a part.
using systemlayer::writeFileAtomically;

} // namespace narvox
