// The whole-program tests' dialog seam: it logs what would be shown and
// confirms nothing the test did not answer.
#include "reading/Dialoglog.h"
#include "testdir.h"

#include <gtest/gtest.h>

namespace {

using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

const QString Update = QStringLiteral("确认要升级阅读器固件吗?");

TEST(DialogSeam, AnswersOnlyWhatTheTestScripted)
{
    testsupport::TempDir dir;
    // Each line holds a text, a tab and an answer. The first ends in \r\n to show that a carriage
    // return does not spoil the answer.
    dir.write("answers.txt", (Update + QStringLiteral("\tyes\r\n第一行 第二行\tok\n重试?\tretry\n"
                                                      "保存吗?\tyes\n路径\tnonsense\n"))
                                 .toUtf8());
    ScriptedDialogs seam(dir.file("dialogs.log"), dir.file("answers.txt"));
    struct Case { QString text; Buttons buttons; Answer answer; };
    const Case cases[] = {
        {Update, Buttons::YesNo, Answer::Yes},
        {QStringLiteral("别的问题?"), Buttons::YesNo, Answer::No},
        {QStringLiteral("别的问题?"), Buttons::YesNoCancel, Answer::Cancel},
        {QStringLiteral("别的问题?"), Buttons::OkCancel, Answer::Cancel},
        {QStringLiteral("别的问题?"), Buttons::RetryCancel, Answer::Cancel},
        {QStringLiteral("提示"), Buttons::Ok, Answer::Ok},
        {QStringLiteral("第一行\n第二行"), Buttons::OkCancel, Answer::Ok}, // scripted as logged, on one line
        {QStringLiteral("重试?"), Buttons::RetryCancel, Answer::Retry},
        {QStringLiteral("保存吗?"), Buttons::OkCancel, Answer::Cancel}, // yes is not one of its buttons
        {QStringLiteral("路径"), Buttons::YesNo, Answer::No},           // no answer at all
        {QStringLiteral("确认要升级阅读器固件吗"), Buttons::YesNo, Answer::No}, // the whole text or nothing
    };
    // Without a usable answer the seam picks the refusing button: Cancel where there is one,
    // otherwise No. A box with only Ok gets Ok.
    for (const Case& c : cases)
        EXPECT_EQ(seam.message(nullptr, c.text, QStringLiteral("确认"), Icon::Question, c.buttons), c.answer)
            << c.text.toStdString();

    // A chooser returns the scripted answer as its path, so the line that was no answer for a
    // message box serves here, and the suggested /tmp is not used. The unscripted save dialog
    // returns an empty name.
    EXPECT_EQ(seam.chooseFolder(nullptr, QStringLiteral("路径"), QStringLiteral("/tmp")), QStringLiteral("nonsense"));
    EXPECT_EQ(seam.saveFile(nullptr, QStringLiteral("另存为"), {}, {}), QString());

    const QList<QByteArray> log = dir.read("dialogs.log").split('\n');
    // One line for each case, one for each of the two file dialogs, and the empty piece that split
    // leaves after the last newline.
    ASSERT_EQ(log.size(), std::size(cases) + 3);
    EXPECT_EQ(QString::fromUtf8(log[0]), QStringLiteral("question\t确认\t") + Update);
    EXPECT_EQ(QString::fromUtf8(log[6]), QStringLiteral("question\t确认\t第一行 第二行"));
    // Rows count from 0, so this index is the first line after the messages. The chooser's title
    // stands in the second field and the third is empty.
    EXPECT_EQ(QString::fromUtf8(log[std::size(cases)]), QStringLiteral("chooser\t路径\t"));
}

TEST(DialogSeam, AnswersAreReadAfreshAndAMissingScriptAnswersNothing)
{
    testsupport::TempDir dir;
    ScriptedDialogs seam(dir.file("dialogs.log"), dir.file("answers.txt"));
    EXPECT_EQ(seam.message(nullptr, Update, {}, Icon::Question, Buttons::YesNo), Answer::No);
    // The script appears only after the seam was created and used once, so the Yes below shows
    // that the file is read again for each question.
    dir.write("answers.txt", (Update + QStringLiteral("\tyes\n")).toUtf8());
    EXPECT_EQ(seam.message(nullptr, Update, {}, Icon::Question, Buttons::YesNo), Answer::Yes);

    ScriptedDialogs unscripted(dir.file("dialogs.log"), QString());
    EXPECT_EQ(unscripted.message(nullptr, Update, {}, Icon::Question, Buttons::YesNo), Answer::No);
}

TEST(DialogSeam, OffUnlessTheLogIsNamed)
{
    // The variable may be set where the tests run, so it is removed first. Comparing addresses
    // then shows that the service in use was not replaced.
    qunsetenv("QUILLOR_DIALOG_LOG");
    dialogs::DialogService* before = &dialogs::service();
    EXPECT_FALSE(InstallDialogLogFromEnvironment());
    EXPECT_EQ(&dialogs::service(), before);
}

} // namespace
