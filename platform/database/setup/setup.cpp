/*
 * Builds a database under a temporary name beside its final path, running the script's statements
 * one by one inside a single transaction, and renames the file once the commit has succeeded.
 */
#include "setup.h"

#include "jetsql.h"
#include "pool.h"
#include "statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace database::setup {
namespace {

// Only a semicolon the tokenizer reports as punctuation ends a statement. Pieces of nothing but
// spaces and comments are dropped, so "CREATE TABLE a (x INT); ; " gives one statement.
QStringList statementsOf(const QString& script)
{
    QStringList statements;
    qsizetype begin = 0;
    bool content = false;
    for (const jetsql::Token& t : jetsql::tokenize(script)) {
        if (t.kind == jetsql::TokenKind::Punct && t.value == u";") {
            if (content)
                statements.append(script.mid(begin, t.begin - begin));
            begin = t.end;
            content = false;
        } else if (t.kind != jetsql::TokenKind::Space && t.kind != jetsql::TokenKind::Comment) {
            content = true;
        }
    }
    if (content)
        statements.append(script.mid(begin));
    return statements;
}

} // namespace

void createDatabase(const QString& path, const QString& password, const QString& script)
{
    const QString name = QFileInfo(path).fileName();
    if (QFileInfo::exists(path))
        throw Error(ErrorKind::Other, QStringLiteral("%1 exists already").arg(name));
    const QString partial = path + QStringLiteral(".partial");
    // A leftover of an interrupted run must not become the start of the new database.
    QFile::remove(partial);
    try {
        auto handle = detail::openHandle(partial, password.toUtf8(), true);
        // The file is renamed when made: no journal may stay behind under
        // its first name.
        handle->run("PRAGMA journal_mode=DELETE");
        handle->run("BEGIN");
        const std::vector<std::pair<QString, QVariant>> named;
        const QMap<int, QVariant> positional;
        for (const QString& statement : statementsOf(script)) {
            // Translated just before it runs, not all at once beforehand: the translation looks up
            // date columns in the database, and the tables may come from earlier statements of
            // this script.
            const jetsql::Translation translation = detail::translateFor(*handle, statement);
            const detail::Parameters none{named, positional, translation.dateParameters};
            detail::runStatements(*handle, translation.statements, none);
        }
        handle->run("COMMIT");
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // rename() never replaces a directory entry half-way.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw Error(ErrorKind::Other, QStringLiteral("%1 cannot be put in place").arg(name));
    }
}

} // namespace database::setup
