/*
 * Composes the conditions of a record search and filters the keys typed into its edits. The
 * builders return SQL text and bind their values to the SearchStatement they are given, so one
 * statement has to serve all parts of a condition and its params must go with the text. An
 * optional builder that returns nothing has bound nothing, and its part can be left out.
 */
#include "Searchcondition.h"

#include "gbk_qt.h"
#include "reading/Nation.h"

QString SearchCondition;

QString SearchStatement::bind(const QVariant& value)
{
    // The number is the count so far plus one, so names do not repeat within a statement; two
    // statements would both start at :p1.
    QString name = QStringLiteral(":p%1").arg(params_.size() + 1);
    params_.append({name, value});
    return name;
}

namespace {

bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

} // namespace

QStringList SplitSearchWords(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (!isSeparator(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

bool IsTwoCharacterName(const QString& name)
{
    return name.size() == 2 && gbk::byteLength(name.left(1)) == 2 && gbk::byteLength(name.mid(1)) == 2;
}

QString TwoBlankName(const QString& name)
{
    return name.left(1) + QStringLiteral("  ") + name.mid(1);
}

QString ContainsPattern(const QString& text)
{
    return u'%' + text + u'%';
}

std::optional<QString> BuildLikeClause(const QString& text, const QString& column, SearchStatement& statement)
{
    const QStringList words = SplitSearchWords(text);
    if (words.isEmpty())
        return std::nullopt;
    QStringList parts;
    // Each word gets its own parameter, so "张 三" asks for both words in the column, in either
    // order.
    for (const QString& w : words)
        parts << column + QStringLiteral(" LIKE ") + statement.bind(ContainsPattern(w));
    return parts.join(QStringLiteral(" AND "));
}

std::optional<QString> NameCondition(const QString& name, SearchStatement& statement)
{
    if (SplitSearchWords(name).isEmpty())
        return std::nullopt;
    if (IsTwoCharacterName(name)) {
        const QString spaced = statement.bind(ContainsPattern(TwoBlankName(name)));
        const QString plain = statement.bind(ContainsPattern(name));
        // The name may be stored with or without the blanks, so both forms are sought. The
        // brackets hold the OR together when the condition is joined to others by AND.
        return QStringLiteral("(姓名 LIKE %1 OR 姓名 LIKE %2)").arg(spaced, plain);
    }
    return BuildLikeClause(name, QStringLiteral("姓名"), statement);
}

std::optional<std::pair<QDate, QDate>> ScopeRange(const QString& periodText)
{
    const QString t = periodText.trimmed();
    // The length picks the one format to try: "2024-02" has seven characters and gives 1 February
    // to 1 March 2024, the end excluded.
    if (t.size() == 4) {
        const QDate s = QDate::fromString(t, QStringLiteral("yyyy"));
        if (s.isValid())
            return std::pair{s, s.addYears(1)};
    } else if (t.size() == 7) {
        const QDate s = QDate::fromString(t, QStringLiteral("yyyy-MM"));
        if (s.isValid())
            return std::pair{s, s.addMonths(1)};
    } else if (t.size() == 10) {
        const QDate s = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (s.isValid())
            return std::pair{s, s.addDays(1)};
    }
    return std::nullopt;
}

QString ReadTimeRangeCondition(const QDate& start, const QDate& end, SearchStatement& statement)
{
    const QString s = statement.bind(start);
    const QString e = statement.bind(end);
    return QStringLiteral("读证时间 >= %1 AND 读证时间 < %2").arg(s, e);
}

QString BirthRangeCondition(QDate first, QDate second, SearchStatement& statement)
{
    if (first > second)
        std::swap(first, second);
    const QString s = statement.bind(first);
    const QString e = statement.bind(second);
    // DateValue makes the column compare as dates, not as text.
    return QStringLiteral("DateValue(出生日期) >= %1 AND DateValue(出生日期) <= %2").arg(s, e);
}

int NationCodeOfEntry(int index)
{
    return nationCodeAt(index).value_or(0);
}

int NationCodeOfTypedName(const QString& text)
{
    return nationCodeOfName(text).value_or(0);
}

QString RecordSearchStatement(const QString& table, const QString& condition)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 读证时间 DESC").arg(table, condition);
}

KeyOutcome NameKeyFilter(QChar key, int length, int selected)
{
    static const QString refused = QStringLiteral("~!@$%^&*()_+{}|:\"<>?`-=[]\\;',/#");
    const ushort k = key.unicode();
    if (k == '.') {
        if (selected == 0 && length >= 15)
            return {KeyOutcome::Refuse, {}};
        return {KeyOutcome::Replace, QChar(0x00B7)};
    }
    if (refused.contains(key))
        return {KeyOutcome::Refuse, {}};
    // Backspace and Enter pass before the length test, so a full edit can still be corrected and
    // confirmed.
    if (k == 8 || k == 13)
        return {};
    // Typing replaces the selection: at 15 characters with none selected the result would be 16
    // and is refused, with one selected it is 15 and passes.
    if (length - selected + 1 > 15)
        return {KeyOutcome::Refuse, {}};
    return {};
}

KeyOutcome NumberKeyFilter(QChar key, bool scanned, int length, int selected)
{
    const ushort k = key.unicode();
    if (k == 8 || k == 3 || k == 22 || k == 24 || k == 26 || (k >= '0' && k <= '9'))
        return {};
    if (!scanned) {
        if (k == 13 || k == 'X')
            return {};
        if (k == 'x')
            return {KeyOutcome::Replace, QChar(u'X')};
        return {KeyOutcome::Refuse, {}};
    }
    // Comes before the letter range, which would let X through at any length. With 16 characters
    // and no selection the new length is 17 and X is refused; with 17 it is 18 and passes.
    if (k == 'x' || k == 'X') {
        if (length - selected + 1 < 18)
            return {KeyOutcome::Refuse, {}};
        return k == 'x' ? KeyOutcome{KeyOutcome::Replace, QChar(u'X')} : KeyOutcome{};
    }
    if (k >= 0x41 && k <= 0x7A)
        return {};
    return {KeyOutcome::Refuse, {}};
}
