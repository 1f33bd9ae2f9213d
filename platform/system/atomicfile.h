#pragma once
// Whole-file writes that either happen or leave the old file as it was.
#include <QByteArray>
#include <QString>

namespace systemlayer {

// Writes the bytes to a temporary file beside the path and renames it over
// the old file; false, with the old file untouched, when any step fails (a
// full disk, a folder that refuses new files). With directWriteFallback an
// existing writable file in a folder that refuses new files is written in
// place instead, as Windows programs do.
bool writeFileAtomically(const QString& path, const QByteArray& contents, bool directWriteFallback = false);

} // namespace systemlayer
