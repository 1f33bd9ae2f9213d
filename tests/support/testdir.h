#pragma once
// A temporary folder for one test, removed afterwards, and paths to the
// source and build trees.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // Path of a file inside the folder.
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file inside the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// The source tree (for fixtures committed with the tests).
QString sourceDir();
// The build tree's bin folder (programs and shared libraries).
QString binDir();

} // namespace testsupport
