#pragma once
// For tests of the whole program. Off unless QUILLOR_DIALOG_LOG names a
// file: then every message and chooser is written to it (one line each:
// icon, caption, text, joined by tabs; line breaks of the text as spaces)
// instead of being shown.
//
// Nothing is confirmed that the test did not answer. The answers are read
// afresh for every question from the file QUILLOR_DIALOG_ANSWERS names, one
// line each: the text as logged, a tab, then the answer (ok, cancel, yes,
// no, retry; for a chooser, whose text is its title, the path). A question
// without an answer there, or whose answer is not one of its buttons, gets
// the answer Escape gives (cancel, no, or the only button), and a chooser
// an empty path.
#include "dialogs.h"

#include <QString>

class ScriptedDialogs : public dialogs::DialogService {
public:
    ScriptedDialogs(QString logFile, QString answersFile);

    dialogs::Answer message(QWidget* parent, const QString& text, const QString& caption, dialogs::Icon icon,
                            dialogs::Buttons buttons) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    QString openFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;

private:
    QString chooser(const QString& title);
    void write(const QString& kind, const QString& caption, const QString& text) const;
    // The scripted answer for this text, or nothing.
    QString scripted(const QString& text) const;

    QString logFile_;
    QString answersFile_;
};

// Installs the scripted service when QUILLOR_DIALOG_LOG is set; true when it did.
bool InstallDialogLogFromEnvironment();
