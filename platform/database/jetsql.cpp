/*
 * Rewrites one Jet statement as SQL that SQLite accepts. tokenize cuts the text into tokens that
 * cover it without gaps; the Translator gives each token an output text, changes or clears some of
 * these, and joins them again, so whatever no rule touches keeps its spacing and comments. TOP is
 * handled first for the whole statement, then the first word picks the rule for values or schema.
 * Date columns are recognised through the caller's test, and parameters written into them are
 * reported by number. Statements of a form the rules do not know mostly pass through for SQLite to
 * judge.
 */
#include "jetsql.h"

#include "error.h"
#include "jetdate.h"

#include <QHash>

#include <initializer_list>
#include <optional>

namespace database::jetsql {
namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isControl(QChar c)
{
    // Tabs and line breaks count as well. tokenize tests for white space first, so they may stand
    // between tokens but not inside a bracketed name.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Bytes from 0x80 on are identifier characters for SQLite, so Chinese names
// stand bare, as they do in Jet.
bool isIdentStart(QChar c)
{
    // Both halves of a UTF-16 surrogate pair lie above 0x80, so characters outside the basic plane
    // stay within one word.
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || u >= 0x80;
}

bool isIdentChar(QChar c)
{
    // "$" continues a word but does not start one, which leaves a leading "$" to mark a parameter:
    // a$b is a word, $b a parameter.
    return isIdentStart(c) || isDigit(c) || c == u'$';
}

[[noreturn]] void commandError(const QString& message)
{
    throw Error(ErrorKind::Command, message);
}

QString sqlString(const QString& text)
{
    // Quotes are doubled, the only escape an SQL text literal has: it's becomes 'it''s'.
    QString v = text;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// A literal that ends at the first unpaired quote; a doubled quote stands
// for one.
qsizetype scanQuoted(const QString& sql, qsizetype i, QChar quote, QString& value)
{
    // i stands on the opening quote, and the result is the index behind the closing one. For
    // 'a''b' at 0 the value is a'b and the result 6. The other kind of quote inside is plain text.
    const qsizetype n = sql.size();
    ++i;
    while (i < n) {
        if (sql[i] == quote) {
            if (i + 1 < n && sql[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        value += sql[i++];
    }
    commandError(QStringLiteral("a text literal is not closed"));
}

// Compares exactly, so the caller must pass a lower-case text.
bool oneOf(const QString& lower, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (lower == QLatin1String(name))
            return true;
    return false;
}

} // namespace

// Nothing for an unknown type, in which case mapColumnType leaves the definition as written. The
// arguments matter only for counters: SQLite enforces no text width, so char(18) loses its 18
// here.
std::optional<QString> nativeColumnType(const QString& type, const QStringList& args, bool& isCounter)
{
    const QString t = type.toLower();
    isCounter = false;
    if (oneOf(t, {"counter", "autoincrement", "identity"})) {
        // AUTOINCREMENT cannot be given another start or step, so a counter passes only with no
        // arguments or with exactly (1, 1); COUNTER(1) is refused.
        if (!args.isEmpty() && args != QStringList{QStringLiteral("1"), QStringLiteral("1")})
            commandError(QStringLiteral("a counter must start at 1 and count in steps of 1"));
        isCounter = true;
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    // Jet compares all text without regard to case.
    if (oneOf(t, {"text", "char", "varchar", "nvarchar", "nchar", "character", "string", "alphanumeric", "memo",
                  "longtext", "longchar", "note", "ntext", "guid", "uniqueidentifier"}))
        return QStringLiteral("TEXT COLLATE NOCASE");
    // SQLite gives a column of this type numeric affinity, but the canonical date text does not
    // look like a number and so stays text.
    if (oneOf(t, {"datetime", "date", "time", "timestamp"}))
        return QStringLiteral("DATETIME");
    if (oneOf(t, {"bit", "yesno", "logical", "logical1", "boolean"}))
        return QStringLiteral("BIT");
    if (oneOf(t, {"byte", "tinyint", "integer1", "short", "smallint", "integer2", "long", "int", "integer",
                  "integer4"}))
        return QStringLiteral("INTEGER");
    if (oneOf(t, {"single", "real", "float4", "ieeesingle", "double", "float", "float8", "ieeedouble", "number",
                  "currency", "money"}))
        return QStringLiteral("REAL");
    if (oneOf(t, {"decimal", "numeric", "dec"}))
        return QStringLiteral("NUMERIC");
    if (oneOf(t, {"image", "longbinary", "general", "oleobject", "binary", "varbinary"}))
        return QStringLiteral("BLOB");
    return std::nullopt;
}

namespace {

// Works with two kinds of index: raw ones count all tokens, significant ones skip spaces and
// comments. The grammar rules use significant indexes, so that s + 1 is the next word whatever
// stands between; sig_ leads back to the raw ones. Rules test tokens_, which stays as read, and
// write to out_, so an earlier rewrite does not hide a keyword from a later test.
class Translator {
public:
    Translator(const QString& sql, const DateColumnTest& isDateColumn)
        : sql_(sql)
        , isDateColumn_(isDateColumn)
        , tokens_(tokenize(sql))
    {
        out_.reserve(tokens_.size());
        int depth = 0;
        int parameter = 0;
        QHash<QString, int> named;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            const Token& t = tokens_[i];
            // Looks at the neighbours on both sides, so the whole statement must be tokenized
            // before this loop.
            out_.push_back(initialText(t, i));
            after_.push_back(QString());
            paramIndex_.push_back(0);
            if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment)
                continue;
            // Lowered before the ")" is stored and raised after the "(" is, so both carry the
            // depth outside them: f(a) gives 0, 0, 1, 0. closing() relies on this.
            if (t.kind == TokenKind::Punct && t.value == u")")
                --depth;
            sig_.push_back(int(i));
            depth_.push_back(depth);
            if (t.kind == TokenKind::Punct && t.value == u"(")
                ++depth;
            if (t.kind == TokenKind::Parameter) {
                // SQLite's numbering: "?" takes the next number, "?NNN" its
                // own, a name the number of its first use.
                if (t.value == u"?") {
                    // The numbers must match those SQLite gives when the rewritten text is
                    // prepared: "? ?5 ? :a :a" gets 1, 5, 6, 7, 7.
                    paramIndex_[i] = ++parameter;
                } else if (t.value.startsWith(u'?')) {
                    paramIndex_[i] = t.value.mid(1).toInt();
                    parameter = qMax(parameter, paramIndex_[i]);
                } else {
                    auto it = named.find(t.value);
                    if (it == named.end())
                        it = named.insert(t.value, ++parameter);
                    paramIndex_[i] = *it;
                }
            }
        }
    }

    Translation run()
    {
        // Comes before any rewriting, because the rules below take the first word as that of the
        // only statement.
        checkSingleStatement();
        // Done for every kind of statement, since a SELECT can also stand inside an INSERT or in a
        // subquery.
        rewriteTop();
        Translation result;
        // Set by the first word alone, even when the rule below finds nothing to change.
        if (isWord(0, "CREATE") || isWord(0, "ALTER") || isWord(0, "DROP"))
            result.changesSchema = true;
        if (isWord(0, "INSERT"))
            coerceInsert();
        else if (isWord(0, "UPDATE"))
            coerceUpdate();
        else if (isWord(0, "CREATE"))
            translateCreate();
        else if (isWord(0, "ALTER"))
            translateAlter();
        else if (isWord(0, "DROP"))
            translateDropIndex();
        result.dateParameters = dateParameters_;
        // A counter added by ALTER needs two statements, which then replace the rewritten text
        // altogether.
        if (!extra_.isEmpty()) {
            result.statements = extra_;
        } else {
            result.statements.append(assemble());
        }
        return result;
    }

private:
    QString initialText(const Token& t, std::size_t i) const
    {
        switch (t.kind) {
        case TokenKind::String:
            // A text in double quotes is written in single ones too, because SQLite takes double
            // quotes for a name first.
            return sqlString(t.value);
        case TokenKind::Date:
            return sqlString(t.value);
        case TokenKind::Word:
            // Jet's True is -1, not 1, so comparisons with stored -1 values keep working.
            if (isBoolean(t, i))
                return t.value.compare(u"true", Qt::CaseInsensitive) == 0 ? QStringLiteral("-1") : QStringLiteral("0");
            break;
        default:
            break;
        }
        return sql_.mid(t.begin, t.end - t.begin);
    }

    // Jet's True and False; SQLite 3.15 has no such keywords.
    bool isBoolean(const Token& t, std::size_t i) const
    {
        if (t.value.compare(u"true", Qt::CaseInsensitive) != 0 && t.value.compare(u"false", Qt::CaseInsensitive) != 0)
            return false;
        // The nearest token on one side that is not a space or comment. The index is signed so
        // that the walk to the left can end at -1.
        auto neighbour = [&](std::ptrdiff_t step) -> const Token* {
            for (std::ptrdiff_t k = std::ptrdiff_t(i) + step; k >= 0 && k < std::ptrdiff_t(tokens_.size()); k += step) {
                const Token& n = tokens_[std::size_t(k)];
                if (n.kind != TokenKind::Space && n.kind != TokenKind::Comment)
                    return &n;
            }
            return nullptr;
        };
        const Token* before = neighbour(-1);
        const Token* next = neighbour(1);
        // After a dot, or before a dot or "(", the word is a column, table or function name. In
        // brackets it is a Quoted token and never gets here.
        if (before && before->kind == TokenKind::Punct && before->value == u".")
            return false;
        if (next && next->kind == TokenKind::Punct && (next->value == u"(" || next->value == u"."))
            return false;
        return true;
    }

    int count() const { return int(sig_.size()); }
    const Token& tok(int s) const { return tokens_[std::size_t(sig_[std::size_t(s)])]; }
    QString& out(int s) { return out_[std::size_t(sig_[std::size_t(s)])]; }

    bool isWord(int s, const char* word) const
    {
        // False outside the statement, so rules may look ahead without checking count(). A
        // bracketed name never matches: [Select] is not the keyword.
        return s >= 0 && s < count() && tok(s).kind == TokenKind::Word
            && tok(s).value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool isPunct(int s, const char* p) const
    {
        return s >= 0 && s < count() && tok(s).kind == TokenKind::Punct && tok(s).value == QLatin1String(p);
    }

    bool isName(int s) const
    {
        return s >= 0 && s < count() && (tok(s).kind == TokenKind::Word || tok(s).kind == TokenKind::Quoted);
    }

    // The name of a table at s, possibly schema-qualified; s moves past it.
    std::optional<QString> tableName(int& s) const
    {
        if (!isName(s))
            return std::nullopt;
        // The name comes without its brackets, and of a qualified name only the last part is kept:
        // main.[My table] gives My table. When no name stands at s, s is left alone.
        QString name = tok(s).value;
        if (isPunct(s + 1, ".") && isName(s + 2)) {
            s += 2;
            name = tok(s).value;
        }
        ++s;
        return name;
    }

    // Blanks every token, spaces included, from significant token a to b.
    void blank(int a, int b)
    {
        // Walks the raw indexes, so spaces and comments between the two tokens go as well.
        for (int raw = sig_[std::size_t(a)]; raw <= sig_[std::size_t(b)]; ++raw)
            out_[std::size_t(raw)].clear();
    }

    // The significant index of the ")" that closes the "(" at s; both
    // stand at the same depth.
    int closing(int s) const
    {
        // Gives -1 when the parenthesis is never closed; the callers then leave the statement to
        // SQLite.
        const int d = depth_[std::size_t(s)];
        for (int k = s + 1; k < count(); ++k)
            if (depth_[std::size_t(k)] == d && isPunct(k, ")"))
                return k;
        return -1;
    }

    // Splits the inside of the parentheses opened at s at its commas:
    // [first, last] ranges of significant indexes.
    std::vector<std::pair<int, int>> items(int open, int close) const
    {
        std::vector<std::pair<int, int>> result;
        // Only commas one level inside count: (a, f(b, c)) has two items, a and f(b, c).
        const int d = depth_[std::size_t(open)] + 1;
        int first = open + 1;
        for (int k = open + 1; k <= close; ++k) {
            // The closing parenthesis ends the last item as a comma would. An item with no tokens
            // is left out.
            if (k == close || (depth_[std::size_t(k)] == d && isPunct(k, ","))) {
                if (k > first)
                    result.emplace_back(first, k - 1);
                first = k + 1;
            }
        }
        return result;
    }

    QString assemble() const
    {
        QString s;
        // after_ is kept apart from out_ so that a rule replacing or clearing a token cannot lose
        // a LIMIT hung behind it.
        for (std::size_t i = 0; i < out_.size(); ++i)
            s += out_[i] + after_[i];
        return s;
    }

    QString rawText(int a, int b) const
    {
        QString s;
        for (int raw = sig_[std::size_t(a)]; raw <= sig_[std::size_t(b)]; ++raw)
            s += out_[std::size_t(raw)];
        return s;
    }

    void checkSingleStatement() const
    {
        // A ";" as the last token is allowed; a comment may still follow it, since comments are
        // not significant.
        for (int s = 0; s < count(); ++s)
            if (isPunct(s, ";") && s + 1 < count())
                commandError(QStringLiteral("only one statement can be run at a time"));
    }

    // SELECT TOP n ... becomes SELECT ... LIMIT n at the same nesting level.
    void rewriteTop()
    {
        for (int s = 0; s < count(); ++s) {
            if (!isWord(s, "SELECT"))
                continue;
            int j = s + 1;
            // Only the output changes. The token still reads DISTINCTROW, which is why the next
            // test names it too.
            if (isWord(j, "DISTINCTROW"))
                out(j) = QStringLiteral("DISTINCT");
            if (isWord(j, "ALL") || isWord(j, "DISTINCT") || isWord(j, "DISTINCTROW"))
                ++j;
            if (!isWord(j, "TOP") || j + 1 >= count() || tok(j + 1).kind != TokenKind::Number)
                continue;
            const QString n = tok(j + 1).value;
            bool whole = false;
            // Refuses numbers such as 2.5 or 1e3, which the tokenizer accepts but a row count
            // cannot be.
            n.toLongLong(&whole);
            if (!whole)
                commandError(QStringLiteral("TOP needs a whole number"));
            if (isWord(j + 2, "PERCENT"))
                commandError(QStringLiteral("TOP ... PERCENT is not supported"));
            out(j).clear();
            out(j + 1).clear();
            // Finds the end of this SELECT: the ")" around it, whose depth is lower, a ";" or the
            // end of the statement. Deeper tokens belong to subqueries and are passed over.
            const int d = depth_[std::size_t(s)];
            int k = s + 1;
            for (; k < count(); ++k) {
                if (depth_[std::size_t(k)] < d)
                    break;
                if (depth_[std::size_t(k)] > d)
                    continue;
                if (isPunct(k, ";"))
                    break;
                // SQLite applies a LIMIT to the whole compound, while TOP belongs to one SELECT,
                // so a UNION following at this level is refused.
                if (isWord(k, "UNION") || isWord(k, "EXCEPT") || isWord(k, "INTERSECT"))
                    commandError(QStringLiteral("TOP in a compound query is not supported"));
            }
            // Placed right behind the last significant token, before any trailing comment, because
            // a "--" comment would swallow it. "SELECT TOP 5 a FROM t ORDER BY b;" ends in "ORDER
            // BY b LIMIT 5;".
            after_[std::size_t(sig_[std::size_t(k - 1)])] += QStringLiteral(" LIMIT ") + n;
        }
    }

    // A single literal or parameter written into a date column.
    void coerceValue(const QString& table, const QString& column, int first, int last)
    {
        // An expression of several tokens is left as written; its value is known only when it
        // runs. An empty test function means that no column is treated as a date.
        if (first != last || !isDateColumn_ || !isDateColumn_(table, column))
            return;
        const Token& t = tok(first);
        if (t.kind == TokenKind::Parameter) {
            // The value is not known yet, so only the parameter's number is noted for the caller.
            dateParameters_.insert(paramIndex_[std::size_t(sig_[std::size_t(first)])]);
        } else if (t.kind == TokenKind::String) {
            if (t.value.trimmed().isEmpty()) {
                // A blank text is no date; it is written as NULL.
                out(first) = QStringLiteral("NULL");
                return;
            }
            const auto canonical = canonicalDateText(t.value);
            // Kind Other, unlike a bad #...# literal: the statement is well formed, but its value
            // does not convert.
            if (!canonical)
                throw Error(ErrorKind::Other, QStringLiteral("the text written into the date column %1 is not a date").arg(column));
            out(first) = sqlString(*canonical);
        }
    }

    void coerceInsert()
    {
        int s = 1;
        // Steps over both words of a conflict clause such as OR REPLACE.
        if (isWord(s, "OR"))
            s += 2;
        if (!isWord(s, "INTO"))
            return;
        ++s;
        const auto table = tableName(s);
        // Without a column list there are no names to ask the date test about, so the statement
        // stays as written.
        if (!table || !isPunct(s, "("))
            return;
        const int close = closing(s);
        if (close < 0)
            return;
        QStringList columns;
        // An item that is not a single name still takes a place, as an empty string, so that the
        // later columns stay in line with their values.
        for (const auto& [a, b] : items(s, close))
            columns.append(a == b && isName(a) ? tok(a).value : QString());
        s = close + 1;
        if (!isWord(s, "VALUES"))
            return;
        ++s;
        // One round for each row of VALUES (...), (...).
        while (isPunct(s, "(")) {
            const int end = closing(s);
            if (end < 0)
                return;
            const auto values = items(s, end);
            // Stops at the shorter of the two lists; a row of the wrong length is left for SQLite
            // to report.
            for (std::size_t v = 0; v < values.size() && v < std::size_t(columns.size()); ++v)
                coerceValue(*table, columns[qsizetype(v)], values[v].first, values[v].second);
            s = end + 1;
            if (!isPunct(s, ","))
                break;
            ++s;
        }
    }

    void coerceUpdate()
    {
        int s = 1;
        if (isWord(s, "OR"))
            s += 2;
        const auto table = tableName(s);
        if (!table || !isWord(s, "SET"))
            return;
        const int d = depth_[std::size_t(s)];
        int first = s + 1;
        // Runs to count() itself so that the end of the statement closes the last assignment. In
        // "UPDATE t SET a = 1, b = 2" the comma at 6 closes a with first = 3 and the value at 5.
        // Commas and WHERE inside parentheses are deeper and do not count.
        for (int k = s + 1; k <= count(); ++k) {
            const bool end = k == count() || (depth_[std::size_t(k)] == d && (isWord(k, "WHERE") || isPunct(k, ";")));
            if (!end && !(depth_[std::size_t(k)] == d && isPunct(k, ",")))
                continue;
            // first: column, first + 1: "=", then the value up to k - 1.
            if (isName(first) && isPunct(first + 1, "=") && first + 2 <= k - 1)
                coerceValue(*table, tok(first).value, first + 2, k - 1);
            if (end)
                break;
            first = k + 1;
        }
    }

    // Replaces the Jet type of the column definition [a, b]; true when it
    // was a counter.
    bool mapColumnType(int a, int b)
    {
        // Table constraints share the list with the columns and must keep their text. A column
        // without a type, or one whose type is in brackets, is left alone too.
        if (isWord(a, "CONSTRAINT") || isWord(a, "PRIMARY") || isWord(a, "UNIQUE") || isWord(a, "CHECK")
            || isWord(a, "FOREIGN") || a + 1 > b || tok(a + 1).kind != TokenKind::Word)
            return false;
        int typeEnd = a + 1;
        QStringList args;
        if (isPunct(a + 2, "(")) {
            const int close = closing(a + 2);
            if (close < 0 || close > b)
                return false;
            // Read from the output texts before they are blanked below; afterwards they would be
            // empty.
            for (const auto& [x, y] : items(a + 2, close))
                args.append(rawText(x, y).trimmed());
            typeEnd = close;
        }
        bool counter = false;
        const auto mapped = nativeColumnType(tok(a + 1).value, args, counter);
        if (!mapped)
            return false;
        // The type and its arguments are cleared together and the new type goes into the first
        // token: Name CHAR(20) NOT NULL becomes Name TEXT COLLATE NOCASE NOT NULL.
        blank(a + 1, typeEnd);
        out(a + 1) = *mapped;
        for (int k = typeEnd + 1; k <= b; ++k) {
            // The counter's type already says PRIMARY KEY, and SQLite refuses a second one on the
            // table.
            if (counter && isWord(k, "PRIMARY") && isWord(k + 1, "KEY")) {
                blank(k, k + 1);
                ++k;
            } else if (isWord(k, "WITH") && (isWord(k + 1, "COMP") || isWord(k + 1, "COMPRESSION"))) {
                // WITH COMPRESSION is a Jet storage option that SQLite's grammar does not have.
                blank(k, k + 1);
                ++k;
            }
        }
        return counter;
    }

    void translateCreate()
    {
        int s = 1;
        if (isWord(s, "TEMP") || isWord(s, "TEMPORARY"))
            ++s;
        if (isWord(s, "TABLE")) {
            ++s;
            // Steps over IF NOT EXISTS.
            if (isWord(s, "IF"))
                s += 3;
            if (!tableName(s) || !isPunct(s, "("))
                return;
            const int close = closing(s);
            if (close < 0)
                return;
            for (const auto& [a, b] : items(s, close))
                mapColumnType(a, b);
            return;
        }
        if (isWord(s, "UNIQUE"))
            ++s;
        if (!isWord(s, "INDEX"))
            return;
        ++s;
        if (isWord(s, "IF"))
            s += 3;
        const int nameAt = s;
        if (!isName(nameAt) || !isWord(nameAt + 1, "ON"))
            return;
        s = nameAt + 2;
        const auto table = tableName(s);
        if (!table)
            return;
        // Jet's index names are per table, SQLite's per database.
        out(nameAt) = quoteIdentifier(*table + u'#' + tok(nameAt).value);
        if (isPunct(s, "(")) {
            const int close = closing(s);
            // Jet's index options, such as WITH PRIMARY, have no SQLite form: everything after the
            // column list is cleared, a closing ";" included.
            if (close >= 0 && isWord(close + 1, "WITH"))
                blank(close + 1, count() - 1);
        }
    }

    void translateAlter()
    {
        int s = 1;
        if (!isWord(s, "TABLE"))
            return;
        ++s;
        const int tableAt = s;
        if (!tableName(s))
            return;
        const int tableEnd = s - 1;
        if (!isWord(s, "ADD"))
            return;
        ++s;
        if (isWord(s, "COLUMN"))
            ++s;
        int last = count() - 1;
        if (isPunct(last, ";"))
            --last;
        // Other types need no more than the mapping just made in out_, and run() joins that into a
        // single statement.
        if (!mapColumnType(s, last))
            return;
        // SQLite cannot add a counter: the column is added as a number and
        // the rows, which sit in insertion order, are numbered 1..n.
        const QString table = rawText(tableAt, tableEnd).trimmed();
        // Taken from the source text, so brackets around the name stay and a column called True is
        // not turned into -1.
        const QString column = sql_.mid(tok(s).begin, tok(s).end - tok(s).begin);
        // The order matters: the new column holds NULL in the existing rows until the UPDATE fills
        // it.
        extra_ = QStringList{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(table, column),
                             QStringLiteral("UPDATE %1 SET %2 = rowid").arg(table, column)};
    }

    void translateDropIndex()
    {
        if (!isWord(1, "INDEX") || !isName(2) || !isWord(3, "ON"))
            return;
        int s = 4;
        const auto table = tableName(s);
        if (!table)
            return;
        // SQLite names no table here, so the table moves into the index name and the ON part goes:
        // DROP INDEX i ON t becomes DROP INDEX "t#i".
        out(2) = quoteIdentifier(*table + u'#' + tok(2).value);
        blank(3, s - 1);
    }

    // This and the date test are references, so both must outlive the object; translate() builds
    // and runs it in one expression.
    const QString& sql_;
    const DateColumnTest& isDateColumn_;
    std::vector<Token> tokens_;
    // One entry for each raw token, as in after_ and paramIndex_.
    std::vector<QString> out_;
    std::vector<QString> after_;
    // Numbers start at 1 as in SQLite; 0 marks a token that is no parameter.
    std::vector<int> paramIndex_;
    std::vector<int> sig_;
    // Runs alongside sig_, so it takes significant indexes, not raw ones.
    std::vector<int> depth_;
    QSet<int> dateParameters_;
    QStringList extra_;
};

} // namespace

bool isAcceptableName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Jet has no way to escape a bracket inside a bracketed name, so such a name could not be
    // written in a statement.
    for (QChar c : name)
        if (c == u'[' || c == u']' || isControl(c))
            return false;
    return true;
}

QString quoteIdentifier(const QString& name)
{
    QString v = name;
    // Takes the bare name and doubles its quotes: a"b becomes "a""b".
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

std::vector<Token> tokenize(const QString& sql)
{
    // Checked over the whole text, because a NUL inside a literal or comment would get past the
    // character tests below.
    if (sql.contains(QChar(u'\0')))
        commandError(QStringLiteral("the statement holds a NUL character"));
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](TokenKind kind, qsizetype begin, QString value) {
        // The token ends at the current i, so each branch must move i on before calling push.
        out.push_back(Token{kind, begin, i, std::move(value)});
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (isSpace(c)) {
            while (i < n && isSpace(sql[i]))
                ++i;
            push(TokenKind::Space, start, QString());
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line break is not part of the comment; it follows as white space and keeps the
            // next line out of the comment when the text is joined again.
            while (i < n && sql[i] != u'\n')
                ++i;
            push(TokenKind::Comment, start, QString());
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            // A block comment left open runs to the end of the statement, as in SQLite.
            i = e < 0 ? n : e + 2;
            push(TokenKind::Comment, start, QString());
        } else if (c == u'\'' || c == u'"') {
            QString value;
            i = scanQuoted(sql, i, c, value);
            push(TokenKind::String, start, value);
        } else if (c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : u'`';
            const qsizetype e = sql.indexOf(close, i + 1);
            if (e < 0)
                commandError(QStringLiteral("a bracketed name is not closed"));
            const QString name = sql.mid(i + 1, e - i - 1);
            if (!isAcceptableName(name))
                commandError(QStringLiteral("a name may not be empty or hold \"[\", \"]\" or control characters"));
            i = e + 1;
            push(TokenKind::Quoted, start, name);
        } else if (c == u']') {
            commandError(QStringLiteral("a name may not hold \"[\" or \"]\""));
        } else if (c == u'#') {
            const qsizetype e = sql.indexOf(u'#', i + 1);
            if (e < 0)
                commandError(QStringLiteral("a date literal is not closed"));
            // Stored in canonical form at once, so the rules need no further work on date
            // literals: #1980-5# holds 1980-05-01 00:00:00.
            const auto canonical = canonicalDateText(sql.mid(i + 1, e - i - 1));
            if (!canonical)
                commandError(QStringLiteral("#%1# is not a date").arg(sql.mid(i + 1, e - i - 1)));
            i = e + 1;
            push(TokenKind::Date, start, *canonical);
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sql[i + 1]))) {
            while (i < n && isDigit(sql[i]))
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                qsizetype k = i + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                // An "e" without digits after it is not an exponent: 12e gives the number 12 and
                // the word e.
                if (k < n && isDigit(sql[k])) {
                    i = k;
                    while (i < n && isDigit(sql[i]))
                        ++i;
                }
            }
            push(TokenKind::Number, start, sql.mid(start, i - start));
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && isIdentChar(sql[i + 1])) {
            ++i;
            while (i < n && isIdentChar(sql[i]))
                ++i;
            // The mark stays in the value, so :a and @a are different parameters, as they are for
            // SQLite.
            push(TokenKind::Parameter, start, sql.mid(start, i - start));
        } else if (c == u'?') {
            ++i;
            while (i < n && isDigit(sql[i]))
                ++i;
            push(TokenKind::Parameter, start, sql.mid(start, i - start));
        } else if (isIdentStart(c)) {
            while (i < n && isIdentChar(sql[i]))
                ++i;
            push(TokenKind::Word, start, sql.mid(start, i - start));
        } else if (isControl(c)) {
            commandError(QStringLiteral("the statement holds a control character"));
        } else {
            // One character at a time: "<=" gives two tokens with nothing between them, and
            // joining the outputs restores it.
            ++i;
            push(TokenKind::Punct, start, QString(c));
        }
    }
    return out;
}

Translation translate(const QString& jetSql, const DateColumnTest& isDateColumn)
{
    return Translator(jetSql, isDateColumn).run();
}

} // namespace database::jetsql
