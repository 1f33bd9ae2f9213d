#pragma once
// Work files made again on every use and read back only by the program that
// has just written them (the reader's photo block, the decoded photo).
#include <QByteArray>
#include <QString>

namespace systemlayer {

// Writes the bytes over the file's old contents and cuts it to their length,
// making the file when it is missing; a symbolic link of that name is
// replaced by the file, never followed. No temporary file, no rename and no
// sync: a file of the same size keeps its blocks, and the file system has
// nothing to allocate, free or flush. A crash while writing may leave old and
// new bytes mixed, which the next use writes over before anything reads them.
bool overwriteScratchFile(const QString& path, const char* data, qsizetype size);
inline bool overwriteScratchFile(const QString& path, const QByteArray& bytes)
{
    return overwriteScratchFile(path, bytes.constData(), bytes.size());
}

} // namespace systemlayer
