// The scan command on the real program under X: the scan button clicked,
// the document type and the review confirmed by keyboard, the document shown
// and stored; screenshots of the review form and of the main window.
#include "installation.h"
#include "runprocess.h"

#include "gbk_qt.h"
#include "reading/Libraries.h"
#include "testdir.h"
#include "waituntil.h"
#include "toplevelwindows.h"
#include "xdotool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using testsupport::keepShot;
using testsupport::windowNamed;
using testsupport::xdotool;

// A window just found may not be viewable yet: the focus is asked for until it is taken.
bool focus(systemlayer::WindowId window)
{
    return testsupport::waitUntil([&] { return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}) == 0; });
}

// The fake library gives a fixed card, so the expected texts can be written out here. The test and
// the program share only files: the answers, the status log, the settings and the database.
TEST(ScanRun, DocumentScannedReviewedShownAndStored)
{
    testsupport::Installation inst;
    testsupport::TempDir fake;
    // Zero bytes leave the slots that are not set empty and end the texts in those that are.
    QByteArray block(RecogTextBlockSize, '\0');
    auto set = [&](RecogTextSlot slot, const QString& text) {
        const QByteArray bytes = gbk::encode(text);
        // The offsets count GBK bytes, hence the encoding first. As many bytes go out as come in,
        // so the block keeps its size.
        block.replace(slot.offset, bytes.size(), bytes);
    };
    set(RecogName, QStringLiteral("张三"));
    set(RecogSex, QStringLiteral("男"));
    set(RecogNation, QStringLiteral("汉族"));
    set(RecogBirth, QStringLiteral("1980年5月7日"));
    set(RecogAddress, QStringLiteral("北京市东城区景山前街4号"));
    set(RecogIssueDate, QStringLiteral("2005年3月5日"));
    set(RecogValidity, QStringLiteral("20年"));
    set(RecogNumber, QStringLiteral("110101198005070010"));
    fake.write(QStringLiteral("block"), block);
    QImage page(800, 500, QImage::Format_RGB888);
    page.fill(QColor(210, 225, 240));
    ASSERT_TRUE(page.save(fake.file(QStringLiteral("page.bmp")), "BMP"));
    QImage head(160, 200, QImage::Format_RGB888);
    head.fill(QColor(235, 235, 235));
    {
        // The painter has a scope of its own, so that it has finished with the image before the
        // image is saved.
        QPainter p(&head);
        p.setBrush(QColor(90, 120, 150));
        p.drawEllipse(40, 30, 80, 120);
    }
    ASSERT_TRUE(head.save(fake.file(QStringLiteral("head.bmp")), "BMP"));

    // Put under the real library's file name before the program starts, so that the program finds
    // it when it loads its library.
    inst.installLibrary(QStringLiteral("libfake_scan.so"), QStringLiteral("libocrelle.so"));
    inst.writeSchema(QStringLiteral("[Progtype]\nType=1\n[Setting]\nFindCardTimerInterval=500\n"));
    inst.execKvo(QStringLiteral("UPDATE Config SET Auto=True"));

    testsupport::QuillorRun quillor(inst, QStringLiteral("xcb"));
    auto env = quillor.process().processEnvironment();
    // The fake is loaded inside the program's process, so its folder has to be in that process's
    // environment, not in the test's.
    env.insert(QStringLiteral("FAKE_SCAN_DIR"), fake.path());
    env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
    quillor.process().setProcessEnvironment(env);
    quillor.start();
    auto log = [&] { return QString::fromUtf8(inst.dir().read(QStringLiteral("status.log"))); };

    // Polled, because the process starts well before its window exists. Class and title must both
    // match.
    std::optional<systemlayer::WindowId> main;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (main = systemlayer::findTopLevelWindow(QStringLiteral("TMainForm"), QStringLiteral("居民身份证阅读程序"))).has_value();
    }));
    // The scan button, second of the bottom row.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The click is repeated until the choice dialog is found, since a click on a window that
        // has only just appeared may be lost.
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*main), QStringLiteral("144"),
                        QStringLiteral("464"), QStringLiteral("click"), QStringLiteral("1")})
                   == 0
               && windowNamed(QStringLiteral("证件类型选择")).has_value();
    }));
    const auto choice = windowNamed(QStringLiteral("证件类型选择"));
    ASSERT_TRUE(focus(*choice));
    // No type is picked first: Return confirms the one already selected, and the stored row below
    // shows that this is type 1.
    ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);

    std::optional<systemlayer::WindowId> review;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (review = windowNamed(QStringLiteral("一代证扫描"))).has_value(); }));
    QImage reviewShot;
    // A window can be found before it is completely laid out, so the grab is repeated until the
    // picture has the form's size.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        reviewShot = QGuiApplication::primaryScreen()->grabWindow(*review).toImage();
        return !reviewShot.isNull() && reviewShot.size() == QSize(365, 489);
    }));
    keepShot(reviewShot, QStringLiteral("scan-review.png"));
    // xdotool sends the key to whichever window has the focus, so the review must have it before
    // Return is pressed.
    ASSERT_TRUE(focus(*review));
    ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);

    // The message in the log marks the end of the save, so the database is queried only after it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return log().contains(QStringLiteral("保存成功，请重新放卡!")); })) << log().toStdString();
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 证件类型 FROM KvoOTable")).toInt(), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 公民身份号码 FROM KvoOTable")).toString(), QStringLiteral("110101198005070010"));
    // Twenty years from 5 March 2005, worked out by the program from the issue date and "20年" in
    // the block.
    EXPECT_TRUE(log().contains(QStringLiteral("2005.03.05-2025.03.05"))) << log().toStdString();
    const QImage mainShot = QGuiApplication::primaryScreen()->grabWindow(*main).toImage();
    // The scan button's fixed click position, 144 by 464, belongs to a window of this size.
    EXPECT_EQ(mainShot.size(), QSize(652, 501));
    keepShot(mainShot, QStringLiteral("scan-main.png"));
    quillor.stop();
}

} // namespace
