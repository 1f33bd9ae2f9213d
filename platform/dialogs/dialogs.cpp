#include "dialogs.h"

#include "readonlyfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace dialogs {
namespace {

struct ButtonDef {
    Answer answer;
    const char16_t* text;
    QMessageBox::ButtonRole role;
};

QList<ButtonDef> buttonsOf(Buttons buttons)
{
    const ButtonDef ok{Answer::Ok, u"确定", QMessageBox::AcceptRole};
    const ButtonDef cancel{Answer::Cancel, u"取消", QMessageBox::RejectRole};
    const ButtonDef yes{Answer::Yes, u"是", QMessageBox::YesRole};
    const ButtonDef no{Answer::No, u"否", QMessageBox::NoRole};
    const ButtonDef retry{Answer::Retry, u"重试", QMessageBox::AcceptRole};
    switch (buttons) {
    case Buttons::Ok: return {ok};
    case Buttons::OkCancel: return {ok, cancel};
    case Buttons::YesNo: return {yes, no};
    case Buttons::YesNoCancel: return {yes, no, cancel};
    case Buttons::RetryCancel: return {retry, cancel};
    }
    return {ok};
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The extension a filter's first pattern names ("*.jpg" gives "jpg"), or
// nothing for a pattern such as "*" or "*.*".
QString suffixOf(const QString& nameFilter)
{
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const qsizetype close = nameFilter.lastIndexOf(u')');
    const QString inside = open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    const QStringList patterns = inside.split(u' ', Qt::SkipEmptyParts);
    if (patterns.isEmpty())
        return {};
    const QString& first = patterns.first();
    if (!first.startsWith(u"*.") || first.size() < 3)
        return {};
    const QString ext = first.mid(2);
    return ext.contains(u'*') || ext.contains(u'?') ? QString() : ext;
}

class QtDialogs : public DialogService {
public:
    Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons) override
    {
        QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
        const QList<ButtonDef> defs = buttonsOf(buttons);
        QList<QPushButton*> pushButtons;
        for (const ButtonDef& def : defs)
            pushButtons.append(box.addButton(QString::fromUtf16(def.text), def.role));
        box.setDefaultButton(pushButtons.first());
        // Escape answers with Cancel, the only button, or No, by the roles.
        box.exec();
        for (qsizetype i = 0; i < defs.size(); ++i)
            if (box.clickedButton() == pushButtons[i])
                return defs[i].answer;
        return escapeAnswer(buttons);
    }

    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    }

    QString openFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, start, qtNameFilters(filter).join(u";;"));
    }

    QString saveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override
    {
        QFileDialog dialog(parent, title, start);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const QStringList filters = qtNameFilters(filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.first());
            dialog.setDefaultSuffix(suffixOf(filters.first()));
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
        }
        // A missing folder or a read-only file is refused and the dialog
        // shown again; an existing file is replaced only when the user says so.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        while (dialog.exec() == QDialog::Accepted) {
            const QStringList files = dialog.selectedFiles();
            if (files.isEmpty())
                return {};
            const QFileInfo info(files.first());
            if (!info.dir().exists()) {
                message(&dialog, info.path() + QStringLiteral("\n路径不存在。\n请检查路径是否正确。"), title, Icon::Warning, Buttons::Ok);
                continue;
            }
            if (systemlayer::isReadOnlyFile(info)) {
                message(&dialog, info.fileName() + QStringLiteral("\n此文件设置为只读。\n请用一个不同的文件名再试一次。"), title,
                        Icon::Warning, Buttons::Ok);
                continue;
            }
            if (info.exists()
                && message(&dialog, info.fileName() + QStringLiteral(" 已存在。\n要替换它吗?"), title, Icon::Warning, Buttons::YesNo)
                    != Answer::Yes)
                continue;
            return files.first();
        }
        return {};
    }
};

QtDialogs& realService()
{
    static QtDialogs real;
    return real;
}

DialogService* current = nullptr;

} // namespace

bool installChineseTexts()
{
    if (!QCoreApplication::instance())
        return false;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

DialogService& service() { return current ? *current : realService(); }

void setService(DialogService* replacement) { current = replacement; }

QStringList qtNameFilters(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the parentheses of the description.
        if (description.endsWith(u'(' + patterns + u')'))
            filters.append(description);
        else
            filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

QList<Answer> answers(Buttons buttons)
{
    QList<Answer> out;
    for (const ButtonDef& def : buttonsOf(buttons))
        out.append(def.answer);
    return out;
}

Answer firstAnswer(Buttons buttons) { return buttonsOf(buttons).first().answer; }

Answer escapeAnswer(Buttons buttons)
{
    const QList<Answer> offered = answers(buttons);
    if (offered.contains(Answer::Cancel))
        return Answer::Cancel;
    if (offered.contains(Answer::No))
        return Answer::No;
    return offered.first();
}

Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    return service().message(parent, text, caption, icon, buttons);
}

RecordingDialogs::RecordingDialogs() { setService(this); }

RecordingDialogs::~RecordingDialogs()
{
    if (current == this)
        setService(nullptr);
}

QStringList RecordingDialogs::messages() const
{
    QStringList texts;
    for (const Request& r : requests)
        if (r.kind == Request::Message)
            texts.append(r.text);
    return texts;
}

Answer RecordingDialogs::message(QWidget*, const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    requests.append({Request::Message, text, caption, icon, buttons, {}, {}});
    if (!answers.isEmpty())
        return answers.takeFirst();
    return firstAnswer(buttons);
}

QString RecordingDialogs::chooseFolder(QWidget*, const QString& title, const QString& start)
{
    requests.append({Request::Folder, title, {}, Icon::None, Buttons::Ok, start, {}});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString RecordingDialogs::openFile(QWidget*, const QString& title, const QString& start, const QString& filter)
{
    requests.append({Request::OpenFile, title, {}, Icon::None, Buttons::Ok, start, filter});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString RecordingDialogs::saveFile(QWidget*, const QString& title, const QString& start, const QString& filter)
{
    requests.append({Request::SaveFile, title, {}, Icon::None, Buttons::Ok, start, filter});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

} // namespace dialogs
