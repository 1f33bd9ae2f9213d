#pragma once
// The "key = value" text files of the simulated reader (device.ini,
// inject.ini and card files): UTF-8, one setting a line, "#" starts a comment
// line, keys without regard to case.
#include "atomicfile.h"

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

// Reads the file; a missing file gives exists false and no errors.
KeyFile readKeyFile(const QString& path);

// Files are written through systemlayer::writeFileAtomically (atomicfile.h):
// a reader sees the old or the new contents, never a part.
using systemlayer::writeFileAtomically;

} // namespace narvox
