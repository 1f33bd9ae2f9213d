/*
 * Sets up a throwaway program folder for a test and puts the environment back afterwards. The
 * constructor saves QUILLOR_HOME, points it at the folder and only then has the databases and
 * schema.ini made there. Statements on Kvo.mdb each go through a query of their own, and idle
 * connections are closed before a database file is resized or the folder goes.
 */
#include "installation.h"

#include "reading/Kvodb.h"
#include "connection.h"
#include "gbk_qt.h"
#include "query.h"
#include "setup.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

Installation::Installation() : oldHome_(qgetenv("QUILLOR_HOME")), hadHome_(qEnvironmentVariableIsSet("QUILLOR_HOME"))
{
    qputenv("QUILLOR_HOME", dir_.path().toUtf8());
    database::setup::createInstallation(dir_.path());
    writeSchema(QStringLiteral("[Progtype]\nType=0\n"));
}

Installation::~Installation()
{
    // The body runs before dir_ is destroyed, so idle connections are closed while their files
    // still exist. hadHome_ tells an unset QUILLOR_HOME from an empty one.
    database::closeIdleConnections();
    if (hadHome_)
        qputenv("QUILLOR_HOME", oldHome_);
    else
        qunsetenv("QUILLOR_HOME");
}

void Installation::writeSchema(const QString& text) const
{
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    dir_.write(QStringLiteral("schema.ini"), gbk::encode(crlf));
}

int Installation::execKvo(const QString& sql) const
{
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(sql);
    return q.execSql();
}

QVariant Installation::queryKvo(const QString& sql) const
{
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(sql);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

void Installation::growTo(const QString& name, qint64 kilobytes) const
{
    database::closeIdleConnections();
    QFile f(file(name));
    if (!f.resize(kilobytes * 1024))
        throw std::runtime_error("cannot grow " + name.toStdString());
}

void Installation::installLibrary(const QString& builtName, const QString& name) const
{
    const QString to = file(name);
    QFile::remove(to);
    if (!QFile::copy(binDir() + u'/' + builtName, to))
        throw std::runtime_error("cannot copy " + builtName.toStdString());
}

} // namespace testsupport
