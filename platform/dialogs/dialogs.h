#pragma once
// Every message box and file or folder chooser of the program goes through
// one service, so that tests can read what was asked and give the answer.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace dialogs {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons) = 0;
    // An empty text when the user cancels. A file saved without an
    // extension gets the one of the chosen filter.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual QString openFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) = 0;
};

// Qt's own texts (the file choosers' labels and buttons, the edit boxes'
// menus, the calendar's month and day names) in Simplified Chinese like the
// rest of the program. False when Debian's Qt translations are not
// installed; those texts stay English then.
bool installChineseTexts();

// The service in use: QMessageBox and QFileDialog unless a test set another.
DialogService& service();
// Replaces the service (nullptr restores the real one). Not owned.
void setService(DialogService* replacement);

// File filters come in the Windows form, pairs of description and patterns
// ("照片文件 (*.jpg)|*.jpg"); these are Qt's name filters for one
// ("照片文件 (*.jpg)"). A filter without "|" is in Qt's form already.
QStringList qtNameFilters(const QString& filter);

// The answers of a set's buttons, in their order.
QList<Answer> answers(Buttons buttons);
// The answer of a set's first button, the one Enter presses ("确定", "是", "重试").
Answer firstAnswer(Buttons buttons);
// The answer Escape gives: Cancel, else No, else the only button. What a
// question nobody saw is given.
Answer escapeAnswer(Buttons buttons);

// Shorthand for service().message(...).
Answer message(QWidget* parent, const QString& text, const QString& caption,
               Icon icon = Icon::Information, Buttons buttons = Buttons::Ok);

// Test double: records every request and answers from queues set beforehand
// (Ok/first button and empty paths when the queues are empty). Installs
// itself on construction and restores the real service when destroyed.
class RecordingDialogs : public DialogService {
public:
    struct Request {
        enum Kind { Message, Folder, OpenFile, SaveFile } kind;
        QString text; // message text, or the chooser's title
        QString caption;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString start;  // the chooser's starting folder or file
        QString filter; // the file chooser's filter, as the caller gave it
    };

    RecordingDialogs();
    ~RecordingDialogs() override;

    QList<Request> requests;
    QList<Answer> answers;
    QList<QString> paths;

    // Texts of the message requests, in order.
    QStringList messages() const;

    Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    QString openFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
};

} // namespace dialogs
