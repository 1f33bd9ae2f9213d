#pragma once
// A Quillor installation in a temporary folder: the databases made by the
// set-up, schema.ini, and QUILLOR_HOME pointing at it while it lives.
#include "testdir.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace testsupport {

class Installation {
public:
    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString folder() const { return dir_.path() + u'/'; }
    QString file(const QString& name) const { return dir_.file(name); }
    const TempDir& dir() const { return dir_; }

    // Replaces schema.ini (GBK on disk, CRLF lines).
    void writeSchema(const QString& text) const;
    // Runs a statement on Kvo.mdb; the rows changed.
    int execKvo(const QString& sql) const;
    // The first field of the first row of a query on Kvo.mdb.
    QVariant queryKvo(const QString& sql) const;
    // Makes a database file of the folder this many KB long, keeping its
    // data (the added pages are never read).
    void growTo(const QString& name, qint64 kilobytes) const;
    // Puts a copy of a library of the build's bin folder into the program
    // folder under another name.
    void installLibrary(const QString& builtName, const QString& name) const;

private:
    TempDir dir_;
    QByteArray oldHome_;
    bool hadHome_;
};

} // namespace testsupport
