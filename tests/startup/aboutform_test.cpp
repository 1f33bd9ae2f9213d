// The about box against the simulated reader.
#include "reading/Aboutform.h"
#include "dialogs.h"
#include "installation.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh installation folder and a recorder whose requests show which message
// boxes the form raised and whose answers reply to them.
class AboutBox : public ::testing::Test {
protected:
    // The simulated reader of the installation, with these device.ini lines.
    void reader(const QByteArray& device)
    {
        // The reader folder has to exist before device.ini is written into it. A later call
        // replaces the contents, which lets a test change the device between two showings.
        QDir().mkpath(inst.file("reader"));
        inst.dir().write("reader/device.ini", device);
    }
    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
};

} // namespace

TEST(AboutBoxVersion, FileVersionWithoutItsLastComponent)
{
    struct Case { const char* version; const char* text; };
    // The last dot and what follows it are cut, so "1.." keeps one dot. Text without a dot, or
    // with its only dot at the front, stays whole.
    const Case cases[] = {{"1.21.0.2", "1.21.0"}, {"2.3", "2"}, {"7", "7"}, {"", ""}, {".5", ".5"}, {"1..", "1."}};
    for (const Case& c : cases)
        EXPECT_EQ(TToForm::GetFileVersionText(QString::fromLatin1(c.version)), QString::fromLatin1(c.text)) << c.version;
}

TEST_F(AboutBox, CaptionsAndTheBuildsVersion)
{
    TToForm about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(about.size(), QSize(364, 272));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("版本  V") + TToForm::GetFileVersionText(TToForm::FileVersion()));
    // Three dots mean four components, so the caption shows three of them.
    EXPECT_EQ(TToForm::FileVersion().count(u'.'), 3);
    EXPECT_EQ(about.Label9->text(), QStringLiteral("Kvo530软件版本 "));
    EXPECT_EQ(about.RzButton1->text(), QStringLiteral("确定"));
    EXPECT_EQ(about.RzButton2->text(), QStringLiteral("升级"));
    // The form has not been shown yet, so the firmware labels and the update button are still
    // hidden.
    EXPECT_TRUE(about.Label9->isHidden() && about.Label10->isHidden() && about.RzButton2->isHidden());
}

TEST_F(AboutBox, FirmwareVersionShownEachTimeTheReaderAnswers)
{
    reader("firmware = 1.2.10\n");
    TToForm about;
    about.show();
    EXPECT_FALSE(about.Label9->isHidden());
    EXPECT_EQ(about.Label10->text(), QStringLiteral("1.2.10"));
    EXPECT_FALSE(about.Label10->isHidden());
    EXPECT_TRUE(about.RzButton2->isEnabled());
    EXPECT_FALSE(about.RzButton2->isHidden());

    about.RzButton1->click();
    EXPECT_TRUE(about.isHidden());
    reader("firmware = none\n");
    // The same form is shown again, so the device must be asked on each showing, and the version
    // and button from the first one must be taken back.
    about.show();
    EXPECT_TRUE(about.Label9->isHidden());
    EXPECT_TRUE(about.Label10->text().isEmpty());
    EXPECT_TRUE(about.Label10->isHidden());
    EXPECT_FALSE(about.RzButton2->isEnabled());
    EXPECT_TRUE(about.RzButton2->isHidden());
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST_F(AboutBox, FirmwareUpdateModeAskedForAndReported)
{
    // A null message marks the case where the question is refused and no second box may follow.
    struct Case { const char* device; dialogs::Answer answer; const char* message; const char* caption; dialogs::Icon icon; };
    const Case cases[] = {
        {"firmware = 1.0.0\nupdate = yes\n", dialogs::Answer::No, nullptr, nullptr, dialogs::Icon::None},
        {"firmware = 1.0.0\nupdate = yes\n", dialogs::Answer::Yes, "设置Kvo530进入升级模式成功!请使用升级工具进行升级。", "提示",
         dialogs::Icon::None},
        {"firmware = 1.0.0\nupdate = no\n", dialogs::Answer::Yes, "设置Kvo530进入升级模式失败!点击”确定“退出。", "错误",
         dialogs::Icon::Error},
    };
    for (const Case& c : cases) {
        reader(c.device);
        TToForm about;
        about.show();
        // Cleared after show, so that the first request recorded is the question raised by the
        // click.
        dialogs.requests.clear();
        dialogs.answers = {c.answer};
        about.RzButton2->click();
        // Stops the test before an empty list is indexed below.
        ASSERT_GE(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("确认"));
        EXPECT_EQ(dialogs.requests[0].buttons, dialogs::Buttons::YesNo);
        if (!c.message) {
            EXPECT_EQ(dialogs.requests.size(), 1);
            continue;
        }
        ASSERT_EQ(dialogs.requests.size(), 2);
        EXPECT_EQ(dialogs.requests[1].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.requests[1].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(dialogs.requests[1].icon, c.icon);
        // The box stays as it was: the question is not a loss of activation.
        EXPECT_TRUE(about.isVisible());
    }
}
