#pragma once
// Translation of the Jet SQL that the program composes into SQLite's
// dialect. The statement is tokenised first, so nothing inside a string
// literal, a bracketed name or a comment is ever rewritten.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace database::jetsql {

enum class TokenKind {
    Space,
    Comment,
    Word,        // a bare identifier or keyword, Chinese names included
    Quoted,      // [name] or `name`
    String,      // 'text' or "text" (Jet reads both as text)
    Date,        // #y-m-d#
    Number,
    Parameter,   // :name, ? or ?NNN
    Punct,
};

struct Token {
    TokenKind kind;
    qsizetype begin;
    qsizetype end;
    // Word and Quoted: the name; String: the text; Date: its canonical form;
    // Parameter: the text as written; Punct and Number: the characters.
    QString value;
};

// Throws Error (Command) for NUL or control characters outside literals,
// unterminated literals, a stray "]", a bracketed name holding "[" or a
// control character, and #...# that is not a date.
std::vector<Token> tokenize(const QString& sql);

// True for a name that can be written in square brackets: not empty, and
// without "[", "]", NUL or control characters.
bool isAcceptableName(const QString& name);

// "name" with inner quotes doubled.
QString quoteIdentifier(const QString& name);

// SQLite's column definition for a Jet column type with its arguments
// ("text", {"50"}); nullopt for a type Jet does not have. Throws Error
// (Command) for a counter that does not start at 1 with step 1.
std::optional<QString> nativeColumnType(const QString& type, const QStringList& args, bool& isCounter);

// Answers whether table.column is declared as a date column.
using DateColumnTest = std::function<bool(const QString& table, const QString& column)>;

struct Translation {
    // Native statements, run in order; the Jet DDL that SQLite lacks becomes
    // more than one.
    QStringList statements;
    // SQLite parameter numbers (1-based) whose values go into date columns.
    QSet<int> dateParameters;
    // CREATE, ALTER or DROP.
    bool changesSchema = false;
};

// Throws Error (Command) for what cannot be translated, Error (Other) for a
// text written into a date column that is not a date.
Translation translate(const QString& jetSql, const DateColumnTest& isDateColumn);

} // namespace database::jetsql
