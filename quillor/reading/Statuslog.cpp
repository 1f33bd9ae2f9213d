/*
 * Turns a status text or a card's fields into one tab-separated line and appends it to the file
 * that the environment names, looked up anew for each line.
 */
#include "Statuslog.h"

#include <QDateTime>
#include <QFile>

namespace {

QString logFile()
{
    return QString::fromLocal8Bit(qgetenv("QUILLOR_STATUS_LOG"));
}

// A tab or line feed inside a part becomes a blank, so one call adds one line.
void append(const QStringList& parts)
{
    const QString file = logFile();
    if (file.isEmpty())
        return;
    QStringList line{QString::number(QDateTime::currentMSecsSinceEpoch())};
    for (QString part : parts)
        line << part.replace(u'\t', u' ').replace(u'\n', u' ');
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write((line.join(u'\t') + u'\n').toUtf8());
}

} // namespace

bool StatusLogEnabled()
{
    return !logFile().isEmpty();
}

void LogStatusText(const QString& text, bool red)
{
    append({QStringLiteral("tip"), red ? QStringLiteral("red") : QStringLiteral("navy"), text});
}

void LogShownCard(const QStringList& fields)
{
    append(QStringList{QStringLiteral("card")} + fields);
}
