#pragma once
// The rules of the record searches as pure functions: word splits, the
// two-character name, scopes and date ranges, nation codes, key filters.
// Conditions are composed as SQL text over fixed column names with every
// value bound as a parameter of the statement.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The condition text the last search composed.
extern QString SearchCondition;

// A condition under construction and the values it refers to.
class SearchStatement {
public:
    // A new parameter name (":p1", ":p2", ...) that carries value.
    QString bind(const QVariant& value);
    const QList<std::pair<QString, QVariant>>& params() const { return params_; }

private:
    QList<std::pair<QString, QVariant>> params_;
};

// Blanks, tabs and full-width blanks separate words; runs of them and
// leading ones add no word. Empty for a text of separators only.
QStringList SplitSearchWords(const QString& text);
// Exactly two characters of two GBK bytes each ("张三", not "abcd").
bool IsTwoCharacterName(const QString& name);
// The name as the reader stores a two-character name: two blanks between.
QString TwoBlankName(const QString& name);
// "%" + text + "%": the LIKE pattern of "contains". % and _ in the text
// still act as wildcards.
QString ContainsPattern(const QString& text);

// One "column LIKE pattern" per word, joined by AND; nothing when the text
// holds no word.
std::optional<QString> BuildLikeClause(const QString& text, const QString& column, SearchStatement& statement);
// The common search's name condition of a trimmed name.
std::optional<QString> NameCondition(const QString& name, SearchStatement& statement);

// The half-open range [start, end) of a scope's period text: "yyyy" a year,
// "yyyy-mm" a month, "yyyy-mm-dd" a day; nothing for any other text.
std::optional<std::pair<QDate, QDate>> ScopeRange(const QString& periodText);
QString ReadTimeRangeCondition(const QDate& start, const QDate& end, SearchStatement& statement);
// Birth dates on or after the earlier and on or before the later date.
QString BirthRangeCondition(QDate first, QDate second, SearchStatement& statement);

// The code of a list entry of the nation names; 0 for no entry.
int NationCodeOfEntry(int index);
// The code of a nation typed as its whole name; 0 for no name.
int NationCodeOfTypedName(const QString& text);

// The record search statement: every column, newest first.
QString RecordSearchStatement(const QString& table, const QString& condition);

// What a key filter makes of a typed character.
struct KeyOutcome {
    enum Kind { Pass, Refuse, Replace } kind = Pass; // Refuse beeps
    QChar replacement;
};
// The name edit: "." becomes "·", punctuation refused, at most 15
// characters. length and selected count characters of the edit.
KeyOutcome NameKeyFilter(QChar key, int length, int selected);
// The number edit: digits, x/X (as X) and the edit keys; a scanned
// document's number also takes letters, but "X" only as its 18th
// character.
KeyOutcome NumberKeyFilter(QChar key, bool scanned, int length, int selected);
