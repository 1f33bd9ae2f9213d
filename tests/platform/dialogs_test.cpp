/*
 * Tests the dialog layer both through a recorder that answers from queues and through real Qt
 * windows driven by a timer that plays the user. A modal dialog blocks its caller in a nested
 * event loop, so each User has to be alive before the call that opens the dialog. Its timer then
 * fires inside that loop and hands the active window to the next step. Steps run in list order and
 * pass what they saw back through captured locals, which the tests check once the call has
 * returned.
 */
#include "dialogs.h"

#include "testdir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

TEST(RecordingDialogs, RecordsRequestsAndAnswersFromItsQueues)
{
    // Taken before the recorder exists, to show at the end that leaving the scope puts the former
    // service back.
    dialogs::DialogService* real = &dialogs::service();
    {
        dialogs::RecordingDialogs rec;
        EXPECT_EQ(&dialogs::service(), &rec);

        // Empty queues: the first button, and no path.
        const struct { Buttons buttons; Answer first; } firsts[] = {
            {Buttons::Ok, Answer::Ok}, {Buttons::OkCancel, Answer::Ok}, {Buttons::YesNo, Answer::Yes},
            {Buttons::YesNoCancel, Answer::Yes}, {Buttons::RetryCancel, Answer::Retry}};
        for (const auto& c : firsts)
            EXPECT_EQ(dialogs::message(nullptr, "t", "c", Icon::Question, c.buttons), c.first);
        EXPECT_EQ(dialogs::service().chooseFolder(nullptr, "folder", "/tmp"), QString());

        // Drops the six requests made so far, so that the indexes below count from the first call
        // after this point.
        rec.requests.clear();
        // Messages and path choosers draw on separate queues. The queued Cancel comes back even
        // from the box that offers only Ok, so the recorder does not match answers to buttons.
        rec.answers = {Answer::No, Answer::Cancel};
        rec.paths = {"/a/b.set", "/c"};
        EXPECT_EQ(dialogs::message(nullptr, u"导入设置将改变所有的设置"_s, u"确认"_s, Icon::Question, Buttons::YesNo), Answer::No);
        EXPECT_EQ(dialogs::message(nullptr, u"文件名过长!"_s, u"警告"_s), Answer::Cancel);
        EXPECT_EQ(dialogs::service().openFile(nullptr, "open", "/a", u"设置文件 (*.set)|*.set"_s), "/a/b.set");
        EXPECT_EQ(dialogs::service().chooseFolder(nullptr, "pick", "/b"), "/c");
        // The third chooser finds both queued paths used up and gets the empty path.
        EXPECT_EQ(dialogs::service().saveFile(nullptr, "save", "", "*.txt"), QString());

        ASSERT_EQ(rec.requests.size(), 5);
        EXPECT_EQ(rec.messages(), QStringList({u"导入设置将改变所有的设置"_s, u"文件名过长!"_s}));
        const auto& second = rec.requests[1];
        EXPECT_EQ(second.caption, u"警告"_s);
        EXPECT_EQ(second.icon, Icon::Information); // the shorthand's defaults
        EXPECT_EQ(second.buttons, Buttons::Ok);
        EXPECT_EQ(rec.requests[2].kind, dialogs::RecordingDialogs::Request::OpenFile);
        EXPECT_EQ(rec.requests[2].filter, u"设置文件 (*.set)|*.set"_s);
        EXPECT_EQ(rec.requests[3].kind, dialogs::RecordingDialogs::Request::Folder);
        EXPECT_EQ(rec.requests[3].start, "/b");
        EXPECT_EQ(rec.requests[4].kind, dialogs::RecordingDialogs::Request::SaveFile);
        // For a chooser, the recorded text is the title it was given.
        EXPECT_EQ(rec.requests[4].text, "save");
    }
    EXPECT_EQ(&dialogs::service(), real);
}

TEST(Dialogs, TurnsWindowsFiltersIntoQtOnes)
{
    // Windows filters alternate label and patterns between bars. A pattern already in the label is
    // not added twice, semicolons between patterns turn into spaces, and a filter already in Qt
    // form is only split at its double semicolons.
    const struct { QString filter; QStringList expect; } cases[] = {
        {u"照片文件 (*.jpg)|*.jpg"_s, {u"照片文件 (*.jpg)"_s}},
        {u"文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls|Html文件 (*.html)|*.html"_s,
         {u"文本文件 (*.txt)"_s, u"Excel文件 (*.xls)"_s, u"Html文件 (*.html)"_s}},
        {u"图片|*.jpg;*.bmp|全部|*.*"_s, {u"图片 (*.jpg *.bmp)"_s, u"全部 (*.*)"_s}},
        {u"Text (*.txt);;All (*)"_s, {u"Text (*.txt)"_s, u"All (*)"_s}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogs::qtNameFilters(c.filter), c.expect) << c.filter.toStdString();
}

// Plays the user: each step acts on the next modal window that shows up.
// A window left open by a failed step, or one no step expects, is closed
// so that a fault fails the test instead of hanging it.
class User {
public:
    using Step = std::function<void(QWidget*)>;
    explicit User(QList<Step> steps) : steps_(std::move(steps))
    {
        // The timer is a member, so the connection ends with this object and the captured pointer
        // cannot outlive it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    bool done() const { return steps_.isEmpty(); }

private:
    void poll()
    {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Forgetting a hidden window lets the same dialog count as new when it shows again, as the
        // file dialog does after a refusal. The QPointer also clears itself when the dialog is
        // destroyed, so a later one at the same address is not taken for it.
        if (last_ && !last_->isVisible())
            last_ = nullptr;
        if (!w || !w->isVisible())
            return;
        // This window has had its step. It gets 20 seconds to close before it is rejected.
        if (w == last_) {
            if (acted_.elapsed() > 20000) {
                ADD_FAILURE() << "a dialog stayed open: " << w->metaObject()->className();
                w->reject();
            }
            return;
        }
        // Noted before the step runs, because a step may open another modal window whose event
        // loop calls poll again.
        last_ = w;
        acted_.start();
        if (steps_.isEmpty()) {
            ADD_FAILURE() << "an unexpected dialog: " << w->metaObject()->className();
            w->reject();
            return;
        }
        // The step leaves the list before it runs, so a nested poll sees the one after it.
        steps_.takeFirst()(w);
    }

    QList<Step> steps_;
    QTimer timer_;
    QPointer<QDialog> last_;
    QElapsedTimer acted_;
};

// Finds a button by its exact label; null if the box has none.
QAbstractButton* buttonText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(Dialogs, MessageBoxShowsTheButtonsAndAnswersWithTheOneClicked)
{
    // A null click stands for Escape: it gives Cancel where that button exists, and Ok for a box
    // with Ok alone.
    const struct { Buttons buttons; QStringList texts; const char16_t* click; Answer expect; } cases[] = {
        {Buttons::Ok, {u"确定"_s}, u"确定", Answer::Ok},
        {Buttons::OkCancel, {u"确定"_s, u"取消"_s}, u"取消", Answer::Cancel},
        {Buttons::YesNo, {u"是"_s, u"否"_s}, u"否", Answer::No},
        {Buttons::YesNoCancel, {u"是"_s, u"否"_s, u"取消"_s}, u"是", Answer::Yes},
        {Buttons::RetryCancel, {u"重试"_s, u"取消"_s}, u"重试", Answer::Retry},
        {Buttons::OkCancel, {u"确定"_s, u"取消"_s}, nullptr, Answer::Cancel}, // Escape
        {Buttons::Ok, {u"确定"_s}, nullptr, Answer::Ok},
    };
    for (const auto& c : cases) {
        QStringList shown;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Reads the box while it is open, then closes it. A failed ASSERT leaves only this lambda,
        // and the time limit in User then closes the box.
        User user({[&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons())
                shown.append(b->text());
            title = box->windowTitle();
            icon = box->icon();
            if (c.click)
                buttonText(box, QString::fromUtf16(c.click))->click();
            else
                box->reject();
        }});
        const Answer answer = dialogs::message(nullptr, u"设备错误"_s, u"错误"_s, Icon::Error, c.buttons);
        EXPECT_EQ(answer, c.expect);
        // Both lists are sorted because the order of the buttons is not under test.
        shown.sort();
        QStringList texts = c.texts;
        texts.sort();
        EXPECT_EQ(shown, texts);
        EXPECT_EQ(title, u"错误"_s);
        EXPECT_EQ(icon, QMessageBox::Critical);
    }
}

// Enters a name in the file dialog and accepts it, after picking a name filter if one is given.
void choose(QWidget* w, const QString& name, const QString& nameFilter = QString())
{
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(d);
    if (!nameFilter.isEmpty()) {
        d->selectNameFilter(nameFilter);
        // Emitted by hand to stand in for the user's pick in the filter list.
        emit d->filterSelected(nameFilter);
    }
    // Typed, as a user would: selectFile leaves a focused name field alone.
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    // The edit field is a child of Qt's own file dialog; a native one would have no such child and
    // fail here.
    ASSERT_TRUE(edit);
    edit->setText(name);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own checks still run.
    static_cast<QDialog*>(d)->accept();
}

// Notes the text of a message box, then clicks the named button. The text is read first because
// the click ends the box.
void answer(QWidget* w, const QString& button, QStringList& texts)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    texts.append(box->text());
    QAbstractButton* b = buttonText(box, button);
    ASSERT_TRUE(b) << button.toStdString() << " on " << box->text().toStdString();
    b->click();
}

TEST(Dialogs, SaveFileRefusesWhatWindowsRefusesAndAddsTheExtension)
{
    const testsupport::TempDir dir;
    const QString locked = dir.write("locked.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    dir.write("old.xls", "x");
    const QString filter = u"文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls"_s;

    QStringList said;
    {
        // One saveFile call lives through all seven steps. A missing folder and a read-only file
        // are each refused with a message, and the dialog comes back. "old" with the xls filter
        // becomes old.xls, which exists, and No returns to the dialog once more. "list" becomes
        // list.xls, which is new, so it is returned without a question.
        User user({
            [&](QWidget* w) { choose(w, dir.file("missing/a.txt")); },
            [&](QWidget* w) { answer(w, u"确定"_s, said); },
            [&](QWidget* w) { choose(w, "locked.txt"); },
            [&](QWidget* w) { answer(w, u"确定"_s, said); },
            [&](QWidget* w) { choose(w, "old", u"Excel文件 (*.xls)"_s); },
            [&](QWidget* w) { answer(w, u"否"_s, said); },
            [&](QWidget* w) { choose(w, "list", u"Excel文件 (*.xls)"_s); },
        });
        EXPECT_EQ(dialogs::service().saveFile(nullptr, u"另存为"_s, dir.path(), filter), dir.file("list.xls"));
        // Shows that no step was left over, so each refusal did lead back to the file dialog.
        EXPECT_TRUE(user.done());
        ASSERT_EQ(said.size(), 3);
        EXPECT_TRUE(said[0].contains(u"路径不存在"_s));
        EXPECT_TRUE(said[1].contains(u"只读"_s));
        EXPECT_TRUE(said[2].startsWith(u"old.xls 已存在"_s));
    }
    {
        // With Yes to the overwrite question the existing path is returned.
        User yes({
            [&](QWidget* w) { choose(w, "old.xls"); },
            [&](QWidget* w) { answer(w, u"是"_s, said); },
        });
        EXPECT_EQ(dialogs::service().saveFile(nullptr, u"另存为"_s, dir.path(), filter), dir.file("old.xls"));
    }
    {
        User cancel({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        EXPECT_EQ(dialogs::service().saveFile(nullptr, "save", dir.path(), "*.txt"), QString());
    }
}

} // namespace
