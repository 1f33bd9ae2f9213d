#pragma once
// The Jet statements that SQLite 3.15 has no form for, carried out by the
// layer itself inside one savepoint:
//   SELECT * INTO t FROM [Text;Database=folder].[file]
//       t made with one TEXT COLLATE NOCASE column per column of the text
//       table, in file order; t must not exist yet;
//   INSERT INTO t (a, b) SELECT x, y|* FROM [Text;Database=folder].[file]
//       the text table's columns, found by name, into t's;
//   both with all rows in one run of one INSERT ... SELECT over a virtual
//   table of the reader, whose fields go in where the reader holds them;
//   ALTER TABLE t DROP [COLUMN] c       (the table rebuilt; a column that an
//       index uses, or the last one, is refused)
//   ALTER TABLE t ALTER [COLUMN] c type (values longer than a text type's
//       width refuse the change; the Jet type is kept in the catalogue)
//   DROP TABLE t and ALTER TABLE t RENAME TO u keep the catalogue in step.
// Errors: Command for statements that name what does not exist or cannot
// be done, Open for a text file that cannot be opened, Other otherwise.
#include <QString>

#include <optional>

namespace database {

namespace detail {
class Handle;
// The rows changed when jetSql is one of the statements above; nullopt
// when it is not (the translator takes it then).
std::optional<int> runEmulated(Handle& handle, const QString& jetSql);
} // namespace detail

// The Jet type an ALTER COLUMN gave table.column ("char(18)"), empty when
// none was given.
QString declaredJetType(const QString& connectionString, const QString& table, const QString& column);

} // namespace database
