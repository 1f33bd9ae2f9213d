#pragma once
// Private-profile INI files with the Windows semantics the program's files
// were written with: sections and keys found without regard to case, every
// call sees the file as it is then (a change by another program included),
// untouched lines kept byte for byte, GBK on disk, CRLF written, LF or CRLF
// read. A file is parsed again only when it has changed: its parsed form is
// kept while its inode, size and times (to the nanosecond) stay the same and
// those times lie more than a few seconds back; within those seconds its
// bytes are compared. A path that holds no regular file (a FIFO, a device)
// reads as a missing file and is never written.
#include <QString>
#include <QStringList>

namespace profile {

// The value of [section] key, or defaultValue (trailing blanks dropped)
// when the file, section or key is missing or the value is not GBK. Blanks
// around names and values are ignored, a value in a pair of matching quotes
// is read without them, lines starting with ";" are comments, and only the
// first section of a name is searched. bufferSize mimics the caller's
// buffer: the value is cut to bufferSize - 1 GBK bytes, before the first
// character that does not fit (and before it is decoded).
QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue = QString(), int bufferSize = 200);

// The value read as a decimal integer (leading digits, optional sign); an
// empty or non-numeric value gives 0, a missing key gives defaultValue.
int readInt(const QString& file, const QString& section, const QString& key, int defaultValue);

// Replaces the key's value in place, or appends the key after the last key
// of its section, or appends a new section at the end of the file; creates
// the file when missing. The new file replaces the old one whole, so a
// failed write leaves the old one as it was. Returns false when the file
// cannot be written (read-only, missing folder), and for a section, key or
// value that would not read back as written (line breaks, "=" in a key,
// "]" in a section, an empty name).
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);

// Removes the key's lines from its section; true when the file is as asked
// afterwards (a missing file, section or key needs no change).
bool deleteKey(const QString& file, const QString& section, const QString& key);
// Removes every section of that name with all its lines.
bool deleteSection(const QString& file, const QString& section);

// The keys of a section in file order, and the sections of the file.
QStringList keys(const QString& file, const QString& section);
QStringList sections(const QString& file);

} // namespace profile
