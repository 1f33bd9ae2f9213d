#pragma once
// The advanced search's condition grid as a model without widgets: its
// rows, their limits, the parentheses, deletion, and the condition the
// rows make. The window shows the rows and forwards its commands here.
#include "Searchcondition.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

struct AdvancedField {
    enum Kind { ReadTime, Date, Name, Text, Sex, Nation };
    QString caption;    // the entry of the column list and of grid column 2
    QString column;     // the record column
    Kind kind;
    QStringList operators;
    int editLimit = 0;  // GBK bytes of the text edit; 0 for the other value controls
};

// The ten columns in list order.
const std::array<AdvancedField, 10>& AdvancedFields();
// The column of a list entry's caption, or nothing.
const AdvancedField* AdvancedFieldOf(const QString& caption);

// One grid row: opening parentheses, column, operator, value, closing parentheses.
struct AdvancedRow {
    QString open, field, op, value, close;
    bool operator==(const AdvancedRow&) const = default;
    bool isLogical() const { return field.isEmpty() && op.trimmed().size() > 1; }
};

class AdvancedGrid {
public:
    static constexpr int MaxRows = 16;
    static constexpr int MaxParentheses = 8;

    AdvancedGrid();
    // Always one row at least; a grid with nothing added holds one empty row.
    const std::vector<AdvancedRow>& rows() const { return rows_; }

    // Fills the one empty row, else inserts after current. The row to
    // select, or nothing when the grid is full.
    std::optional<int> add(int current, const AdvancedRow& row);
    enum class ParenthesesOutcome { Added, NoOperator, TooMany };
    ParenthesesOutcome addParentheses(int first, int last);
    void removeParentheses(int first, int last);
    // Takes the row out and puts it in at to, the rows between shifting by
    // one; false when either is no row.
    bool moveRow(int from, int to);
    // Deletes count rows from first; deleting all leaves one empty row.
    void deleteRows(int first, int count);
    // False when the first row has no operator: nothing to search.
    bool hasCondition() const;
    // The rows' pieces in order; nothing when a row's column or operator is
    // none of the fixed ones. A malformed expression is left to the database.
    std::optional<QString> condition(SearchStatement& statement) const;

private:
    std::vector<AdvancedRow> rows_;
};

// The comparison of one row, without its parentheses.
std::optional<QString> AdvancedComparison(const AdvancedRow& row, SearchStatement& statement);
