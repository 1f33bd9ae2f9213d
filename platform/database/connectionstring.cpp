/*
 * Builds and reads Jet connection strings. One function joins the file and the password into a
 * fixed text, quoting what would otherwise be cut or trimmed; the other walks such a text key by
 * key and keeps just those two values. The quoting and the parsing must agree: what the first
 * doubles, the second undoes.
 */
#include "connectionstring.h"

#include "error.h"

namespace database {
namespace {

QString quoted(const QString& value)
{
    // The parser ends a bare value at the first semicolon and trims it, so such values need
    // quotes. For example, a"b;c is written as "a""b;c".
    const bool plain = !value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'')
        && value.trimmed() == value;
    if (plain)
        return value;
    QString v = value;
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

} // namespace

QString jetConnectionString(const QString& file, const QString& password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + quoted(file)
        + QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") + quoted(password);
}

ConnectionTarget parseConnectionString(const QString& text)
{
    ConnectionTarget target;
    bool haveSource = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        // Blanks before the value are skipped so that an opening quote after them is still seen as
        // one.
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar q = text[i++];
            while (i < n) {
                // Two quotes in a row stand for one and a single quote ends the value, so "a;b""c"
                // is read as a;b"c. What follows up to the next semicolon is skipped.
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            target.file = value;
            haveSource = !value.isEmpty();
        } else if (key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0) {
            target.password = value;
        }
    }
    if (!haveSource)
        throw Error(ErrorKind::Open, QStringLiteral("the connection names no database file"));
    return target;
}

} // namespace database
