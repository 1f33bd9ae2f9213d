/*
 * Creates and fills a test's temporary folder, throwing when creation or writing fails; a file
 * that cannot be opened for reading gives empty bytes instead.
 */
#include "testdir.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    QFile f(p);
    // Opening this way empties an existing file, and a partial write counts as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + p.toStdString());
    return p;
}

QByteArray TempDir::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString sourceDir() { return qEnvironmentVariable("QUILLOR_SOURCE_DIR"); }
QString binDir() { return qEnvironmentVariable("QUILLOR_BIN_DIR"); }

} // namespace testsupport
