/*
 * Answers the program's dialogs without showing them. Each message or chooser is first written as
 * a line to the log and then looked up in the answers file, so the line is attempted whether or
 * not an answer exists. Both files are opened anew for each question, which lets a test change the
 * answers while the program runs.
 */
#include "Dialoglog.h"

#include <QFile>

#include <optional>

namespace {

const char* iconName(dialogs::Icon icon)
{
    switch (icon) {
    case dialogs::Icon::Information: return "information";
    case dialogs::Icon::Warning: return "warning";
    case dialogs::Icon::Error: return "error";
    case dialogs::Icon::Question: return "question";
    case dialogs::Icon::None: break;
    }
    return "none";
}

// Used for the log and the lookup alike, so a logged text can be copied into the answers file and
// will match.
QString oneLine(QString text) { return text.replace(u'\n', u' '); }

std::optional<dialogs::Answer> answerNamed(const QString& name)
{
    using dialogs::Answer;
    const std::pair<const char*, Answer> names[] = {
        {"ok", Answer::Ok}, {"cancel", Answer::Cancel}, {"yes", Answer::Yes}, {"no", Answer::No}, {"retry", Answer::Retry},
    };
    for (const auto& [n, answer] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return answer;
    return std::nullopt;
}

} // namespace

ScriptedDialogs::ScriptedDialogs(QString logFile, QString answersFile)
    : logFile_(std::move(logFile)), answersFile_(std::move(answersFile))
{
}

dialogs::Answer ScriptedDialogs::message(QWidget*, const QString& text, const QString& caption, dialogs::Icon icon,
                                         dialogs::Buttons buttons)
{
    write(QString::fromLatin1(iconName(icon)), caption, text);
    const auto answer = answerNamed(scripted(text).trimmed());
    // An answer counts only if the box has that button: "yes" scripted for a box without it falls
    // through to the Escape answer.
    if (answer && dialogs::answers(buttons).contains(*answer))
        return *answer;
    return dialogs::escapeAnswer(buttons);
}

QString ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString&) { return chooser(title); }

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString&, const QString&)
{
    return chooser(title);
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString&, const QString&)
{
    return chooser(title);
}

QString ScriptedDialogs::chooser(const QString& title)
{
    write(QStringLiteral("chooser"), title, QString());
    return scripted(title);
}

void ScriptedDialogs::write(const QString& kind, const QString& caption, const QString& text) const
{
    QFile f(logFile_);
    if (f.open(QIODevice::Append))
        f.write((kind + u'\t' + caption + u'\t' + oneLine(text) + u'\n').toUtf8());
}

QString ScriptedDialogs::scripted(const QString& text) const
{
    if (answersFile_.isEmpty())
        return {};
    QFile f(answersFile_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString wanted = oneLine(text);
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Lets an answers file with CR LF line ends match too.
        const QString l = line.endsWith(u'\r') ? line.chopped(1) : line;
        // Splitting at the last tab allows tabs in the question but not in the answer. The first
        // matching line wins.
        const qsizetype tab = l.lastIndexOf(u'\t');
        if (tab >= 0 && l.left(tab) == wanted)
            return l.mid(tab + 1);
    }
    return {};
}

bool InstallDialogLogFromEnvironment()
{
    const QString file = qEnvironmentVariable("QUILLOR_DIALOG_LOG");
    if (file.isEmpty())
        return false;
    // Static because the dialog code is given a pointer to it that must outlive this call. It is
    // built once, so later calls keep the first file names.
    static ScriptedDialogs service(file, qEnvironmentVariable("QUILLOR_DIALOG_ANSWERS"));
    dialogs::setService(&service);
    return true;
}
