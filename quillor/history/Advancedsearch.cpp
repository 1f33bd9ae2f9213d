/*
 * Turns the rows of a condition grid into the text of a database condition. The grid keeps at
 * least one row through every edit, and condition() then walks the rows in order, joining logical
 * operators and comparisons with blanks. Column names and operators enter the text after a check
 * against fixed lists, while typed values go through the statement's bind. Nothing is returned as
 * soon as one row does not fit, and by then values of earlier rows may already have been bound.
 */
#include "Advancedsearch.h"

#include <QRegularExpression>

#include <algorithm>

const std::array<AdvancedField, 10>& AdvancedFields()
{
    static const QStringList dates{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
    static const QStringList texts{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("LIKE")};
    static const QStringList codes{QStringLiteral("="), QStringLiteral("<>")};
    // The operator lists are also what AdvancedComparison accepts, so an operator added here
    // reaches the database text. Caption and column may differ, as they do for the identity
    // number.
    static const std::array<AdvancedField, 10> fields{{
        {QStringLiteral("读证时间"), QStringLiteral("读证时间"), AdvancedField::ReadTime, dates, 0},
        {QStringLiteral("姓名"), QStringLiteral("姓名"), AdvancedField::Name, texts, 30},
        {QStringLiteral("性别"), QStringLiteral("性别"), AdvancedField::Sex, codes, 0},
        {QStringLiteral("民族"), QStringLiteral("民族"), AdvancedField::Nation, codes, 0},
        {QStringLiteral("出生日期"), QStringLiteral("出生日期"), AdvancedField::Date, dates, 0},
        {QStringLiteral("住址"), QStringLiteral("住址"), AdvancedField::Text, texts, 70},
        {QStringLiteral("证件号码"), QStringLiteral("公民身份号码"), AdvancedField::Text, texts, 18},
        {QStringLiteral("签发机关"), QStringLiteral("签发机关"), AdvancedField::Text, texts, 30},
        {QStringLiteral("有效开始日期"), QStringLiteral("有效开始日期"), AdvancedField::Date, dates, 0},
        {QStringLiteral("有效结束日期"), QStringLiteral("有效结束日期"), AdvancedField::Date, dates, 0},
    }};
    return fields;
}

// The pointer leads into the static table and stays valid for the life of the program.
const AdvancedField* AdvancedFieldOf(const QString& caption)
{
    for (const AdvancedField& f : AdvancedFields())
        if (f.caption == caption)
            return &f;
    return nullptr;
}

AdvancedGrid::AdvancedGrid() : rows_(1) {}

std::optional<int> AdvancedGrid::add(int current, const AdvancedRow& row)
{
    if (int(rows_.size()) >= MaxRows)
        return std::nullopt;
    // A current of -1, as a list without a selection gives, counts as the first row.
    current = std::clamp(current, 0, int(rows_.size()) - 1);
    // A last row without an operator is a blank to be filled, which is how the first condition
    // replaces the grid's initial empty row. Otherwise, with three rows and current 1, the new row
    // lands at index 2 and the old third row moves to 3.
    if (current == int(rows_.size()) - 1 && rows_[current].op.isEmpty()) {
        rows_[current] = row;
        return current;
    }
    rows_.insert(rows_.begin() + current + 1, row);
    return current + 1;
}

AdvancedGrid::ParenthesesOutcome AdvancedGrid::addParentheses(int first, int last)
{
    if (first < 0 || last >= int(rows_.size()) || first > last)
        return ParenthesesOutcome::NoOperator;
    if (rows_[first].op.trimmed().isEmpty() || rows_[last].op.trimmed().isEmpty())
        return ParenthesesOutcome::NoOperator;
    // Both ends are checked before either changes, so a refusal never leaves an opening
    // parenthesis without its partner. first may equal last, which encloses a single row.
    if (rows_[first].open.size() >= MaxParentheses || rows_[last].close.size() >= MaxParentheses)
        return ParenthesesOutcome::TooMany;
    rows_[first].open += u'(';
    rows_[last].close += u')';
    return ParenthesesOutcome::Added;
}

void AdvancedGrid::removeParentheses(int first, int last)
{
    if (first < 0 || last >= int(rows_.size()) || first > last)
        return;
    if (!rows_[first].open.isEmpty())
        rows_[first].open.chop(1);
    if (!rows_[last].close.isEmpty())
        rows_[last].close.chop(1);
}

bool AdvancedGrid::moveRow(int from, int to)
{
    const int n = int(rows_.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    const auto at = [this](int i) { return rows_.begin() + i; };
    // Rotating the span between the two places moves one row and shifts the rest by one. With rows
    // A B C D, from 0 to 2 gives B C A D, and from 2 to 0 gives C A B D. Equal positions change
    // nothing and still return true.
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
    return true;
}

void AdvancedGrid::deleteRows(int first, int count)
{
    if (first < 0 || first >= int(rows_.size()))
        return;
    // Cuts the count at the end of the grid: with five rows, first 3 and count 10 delete two.
    count = std::min(count, int(rows_.size()) - first);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    // add() and hasCondition() rely on there being a row, so the grid is never left empty.
    if (rows_.empty())
        rows_.emplace_back();
}

bool AdvancedGrid::hasCondition() const
{
    return !rows_.front().op.trimmed().isEmpty();
}

std::optional<QString> AdvancedGrid::condition(SearchStatement& statement) const
{
    QStringList pieces;
    for (const AdvancedRow& row : rows_) {
        QString middle;
        // A row without a column whose operator is a single character, or is blank, is not
        // logical; it goes on to AdvancedComparison and fails there for want of a column.
        if (row.isLogical()) {
            const QString op = row.op.trimmed();
            // The operator is copied into the condition as text, so it has to be one of these
            // three words.
            if (op != QLatin1String("AND") && op != QLatin1String("OR") && op != QLatin1String("NOT"))
                return std::nullopt;
            middle = op;
        } else {
            const auto comparison = AdvancedComparison(row, statement);
            if (!comparison)
                return std::nullopt;
            middle = *comparison;
        }
        // The parentheses are copied as text too, hence nothing else may stand in these cells.
        // Whether they balance across rows is not checked here.
        if (row.open.contains(QRegularExpression(QStringLiteral("[^(]"))) ||
            row.close.contains(QRegularExpression(QStringLiteral("[^)]"))))
            return std::nullopt;
        pieces << row.open + middle + row.close;
    }
    return pieces.join(u' ');
}

std::optional<QString> AdvancedComparison(const AdvancedRow& row, SearchStatement& statement)
{
    const AdvancedField* field = AdvancedFieldOf(row.field);
    // The operator must match the field's list exactly, blanks included, since it is put into the
    // condition unchanged.
    if (!field || !field->operators.contains(row.op))
        return std::nullopt;
    const QString& col = field->column;
    const QString& op = row.op;
    switch (field->kind) {
    case AdvancedField::ReadTime:
    case AdvancedField::Date: {
        const QDate d = QDate::fromString(row.value, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return std::nullopt;
        // DateValue drops any time of day from the column, so whole days are compared and the
        // operator can be used as it is.
        if (field->kind == AdvancedField::Date)
            return QStringLiteral("DateValue(%1) %2 %3").arg(col, op, statement.bind(d));
        // Half-open days: a record saved at 00:00:00 belongs to its day.
        if (op == QLatin1String("=")) {
            // For 2024-03-05 this accepts times from 2024-03-05 00:00 up to, but not including,
            // 2024-03-06 00:00.
            const QString start = statement.bind(d);
            const QString end = statement.bind(d.addDays(1));
            return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(col, start, end);
        }
        // Later than a day means from the next midnight on: > 2024-03-05 becomes >= 2024-03-06,
        // which leaves out records from during the 5th.
        if (op == QLatin1String(">"))
            return QStringLiteral("%1 >= %2").arg(col, statement.bind(d.addDays(1)));
        return QStringLiteral("%1 < %2").arg(col, statement.bind(d));
    }
    case AdvancedField::Sex:
        // Any value other than 男 is searched as 0.
        return QStringLiteral("%1 %2 %3").arg(col, op, statement.bind(row.value == QStringLiteral("男") ? 1 : 0));
    case AdvancedField::Nation:
        return QStringLiteral("%1 %2 %3").arg(col, op, statement.bind(NationCodeOfTypedName(row.value)));
    case AdvancedField::Name:
        // A two-character name is compared both in the form TwoBlankName gives and as typed, so
        // either spelling in the records is found. The unequal form needs AND: with OR, a record
        // holding one spelling would still differ from the other and be let through.
        if (IsTwoCharacterName(row.value)) {
            const bool like = op == QLatin1String("LIKE");
            const QString w = TwoBlankName(row.value);
            const QString spaced = statement.bind(like ? ContainsPattern(w) : w);
            const QString plain = statement.bind(like ? ContainsPattern(row.value) : row.value);
            const QString form = like ? QStringLiteral("(%1 LIKE %2 OR %1 LIKE %3)")
                                 : op == QLatin1String("=") ? QStringLiteral("(%1 = %2 OR %1 = %3)")
                                                            : QStringLiteral("(%1 <> %2 AND %1 <> %3)");
            return form.arg(col, spaced, plain);
        }
        [[fallthrough]];
    case AdvancedField::Text: {
        const bool like = op == QLatin1String("LIKE");
        const QString c = QStringLiteral("%1 %2 %3").arg(col, op, statement.bind(like ? ContainsPattern(row.value) : row.value));
        // Names of other lengths share the plain text comparison but keep the parentheses that the
        // two-character form has.
        return field->kind == AdvancedField::Name ? u'(' + c + u')' : c;
    }
    }
    return std::nullopt;
}
