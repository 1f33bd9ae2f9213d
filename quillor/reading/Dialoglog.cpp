#include "Dialoglog.h"

#include "dialogs.h"

#include <QFile>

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

class LoggingDialogs : public dialogs::DialogService {
public:
    explicit LoggingDialogs(QString file) : file_(std::move(file)) {}

    dialogs::Answer message(QWidget*, const QString& text, const QString& caption, dialogs::Icon icon,
                            dialogs::Buttons buttons) override
    {
        write(QString::fromLatin1(iconName(icon)), caption, text);
        return dialogs::firstAnswer(buttons);
    }
    QString chooseFolder(QWidget*, const QString& title, const QString&) override { return chooser(title); }
    QString openFile(QWidget*, const QString& title, const QString&, const QString&) override { return chooser(title); }
    QString saveFile(QWidget*, const QString& title, const QString&, const QString&) override { return chooser(title); }

private:
    QString chooser(const QString& title)
    {
        write(QStringLiteral("chooser"), title, QString());
        return {};
    }
    void write(const QString& kind, const QString& caption, const QString& text)
    {
        QFile f(file_);
        if (f.open(QIODevice::Append)) {
            QString t = text;
            t.replace(u'\n', u' ');
            f.write((kind + u'\t' + caption + u'\t' + t + u'\n').toUtf8());
        }
    }

    QString file_;
};

} // namespace

bool InstallDialogLogFromEnvironment()
{
    const QString file = qEnvironmentVariable("QUILLOR_DIALOG_LOG");
    if (file.isEmpty())
        return false;
    static LoggingDialogs service(file);
    dialogs::setService(&service);
    return true;
}
