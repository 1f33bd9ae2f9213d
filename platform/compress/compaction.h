#pragma once
// What the compaction program does, apart from its window.
#include <QString>

namespace compaction {

// The database files compress.txt asks for, in the order of its bytes;
// unknown bytes are passed over.
QStringList requestedFiles(const QByteArray& compressTxt);

// VACUUMs every database that the folder's compress.txt names, waiting a
// while for Quillor to let go of them, then removes compress.txt. False
// (compress.txt kept) when one could not be compacted or compress.txt is
// missing.
bool compactRequested(const QString& folder);

} // namespace compaction
