// The scan road end to end: the real program in a program folder with the
// real recognition library beside it, a SANE pnm device serving generated
// pages, and the three document types chosen, reviewed and stored as a user
// would, by mouse and keyboard under X.
#include "installation.h"
#include "runprocess.h"

#include "testdir.h"
#include "toplevelwindows.h"
#include "waituntil.h"
#include "xdotool.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using testsupport::keepShot;
using testsupport::windowNamed;
using testsupport::xdotool;

// Gives the program's exit code, or -1 if it did not start, crashed or ran longer than 60 seconds.
int run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Does more than ask: it also moves the keyboard focus to the window, which the key presses that
// follow rely on. False means that the window is not there yet or did not take the focus, so
// callers poll it.
bool viewable(const QString& title)
{
    const auto id = windowNamed(title);
    return id && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(*id)}) == 0;
}

// The coordinates count from the window's own corner, so the test does not depend on where the
// window was placed. Move and click go in one xdotool call.
bool click(systemlayer::WindowId window, int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
                    QString::number(y), QStringLiteral("click"), QStringLiteral("1")})
           == 0;
}

bool startsWith(const QByteArray& bytes, const char* magic) { return bytes.startsWith(QByteArray(magic)); }

// "1965年3月12日" as year, month and day (day 0 when the text has none).
QDate dateOf(const QString& text)
{
    // The anchors make the whole text match or fail. "1975年11月" has no day group and gives 1
    // November 1975; a text of another form, or a date that does not exist, gives an invalid
    // QDate.
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)年(\\d+)月(?:(\\d+)日)?$")).match(text);
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 1)
                        : QDate();
}

// The choice is both the position of the radio button in the dialog and the document type expected
// in the stored row.
struct Page {
    const char* type; // of the generator
    uint32_t seed;
    int choice;       // 1 card, 2 permit, 3 passport
};

// One run of the program takes all three documents in turn, so the log and the table grow from one
// to the next and the checks have to tell the documents apart.
TEST(ScanRoad, GeneratedDocumentsScannedRecognisedReviewedAndStored)
{
    testsupport::Installation inst;
    testsupport::TempDir work;
    for (const char* file : {"libocrelle.so", "ocrelle-templates.bin", "ProvName.txt"})
        inst.installLibrary(QString::fromLatin1(file), QString::fromLatin1(file));
    // The settings and the database are prepared before the program starts.
    inst.writeSchema(QStringLiteral("[Progtype]\nType=1\n[Setting]\nFindCardTimerInterval=500\n"));
    inst.execKvo(QStringLiteral("UPDATE Config SET Auto=True"));
    QDir().mkpath(work.file(QStringLiteral("sane")));
    work.write(QStringLiteral("sane/dll.conf"), "pnm\n");
    const QString input = work.file(QStringLiteral("page.ppm"));

    testsupport::QuillorRun quillor(inst, QStringLiteral("xcb"));
    // A copy is extended and handed back, so the program keeps the environment it would have had.
    // This has to happen before start(), since a running process does not see later changes.
    auto env = quillor.process().processEnvironment();
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), work.file(QStringLiteral("sane")));
    env.insert(QStringLiteral("OCRELLE_SCANNER"), QStringLiteral("pnm:0"));
    env.insert(QStringLiteral("OCRELLE_SCANNER_OPTIONS"), QStringLiteral("filename=") + input);
    // The program is a separate process, so the test follows its status messages through this
    // file.
    env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
    quillor.process().setProcessEnvironment(env);
    quillor.start();
    auto log = [&] { return QString::fromUtf8(inst.dir().read(QStringLiteral("status.log"))); };
    // Joined to the failing waits, so that a timeout shows how far the program came.
    auto why = [&] { return (log() + quillor.messages().join(u'\n')).toStdString(); };

    std::optional<systemlayer::WindowId> main;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (main = systemlayer::findTopLevelWindow(QStringLiteral("TMainForm"), QStringLiteral("居民身份证阅读程序"))).has_value();
    }));

    const Page pages[] = {{"first-generation", 8, 1}, {"permit", 3, 2}, {"passport", 4, 3}};
    int saved = 0;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.type);
        // Each page replaces the last under the same file name, so the running program's scanner
        // settings hold for all three.
        ASSERT_EQ(run(testsupport::binDir() + QStringLiteral("/ocrelle-docgen"),
                      {QString::fromLatin1(p.type), QString::number(p.seed), input, QStringLiteral("--noise"), QStringLiteral("2")}),
                  0);
        const QJsonObject expected = QJsonDocument::fromJson(work.read(QStringLiteral("page.ppm.json"))).object()[u"slots"].toObject();
        // A missing or unreadable description would come out as an empty object, and the
        // comparisons below would then run against empty strings.
        ASSERT_FALSE(expected.isEmpty());
        auto slot = [&](const char* name) { return expected[QLatin1String(name)].toString(); };
        // Removed so that the checks after the scan cannot be met by files from the previous
        // document.
        for (const char* file : {"ID01.bmp", "ID01_result.txt", "photo_temp.bmp"})
            QFile::remove(inst.file(QString::fromLatin1(file)));

        // The scan button, second of the bottom row; the type by its button.
        ASSERT_TRUE(testsupport::waitUntil([&] { return click(*main, 144, 464) && viewable(QStringLiteral("证件类型选择")); })) << why();
        const auto choice = windowNamed(QStringLiteral("证件类型选择"));
        // The buttons stand 22 pixels apart: choices 1, 2 and 3 are clicked at heights 45, 67 and
        // 89.
        ASSERT_TRUE(click(*choice, 42, 23 + 22 * p.choice));
        ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);

        // Scanning and recognition take the program's thread: the review comes when they are done.
        std::optional<systemlayer::WindowId> review;
        // Up to two minutes, because scanning and recognition both lie between the choice and this
        // window. The same condition gives the review the focus and keeps its id.
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewable(QStringLiteral("一代证扫描")) && (review = windowNamed(QStringLiteral("一代证扫描"))); },
                                           120000))
            << why();
        QImage shot;
        // The picture is taken again until it has the form's full size.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(*review).toImage();
            return !shot.isNull() && shot.size() == QSize(365, 489);
        }));
        keepShot(shot, QStringLiteral("scanroad-review-%1.png").arg(p.choice));
        QString name = slot("Name");
        if (p.choice == 3) {
            // A passport zone holds names far longer than a card's 15
            // characters: the whole name, typed over the read one, is kept.
            name = QStringLiteral("OUYANG MEI LING MARIA LI");
            // The click puts the cursor in the name field, and ctrl+a then selects the name that
            // was read, so that typing replaces it instead of adding to it.
            ASSERT_TRUE(click(*review, 210, 277));
            ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}), 0);
            ASSERT_EQ(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), name}), 0);
        }
        ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);

        ++saved;
        // The messages of earlier documents stay in the log, so the number of them is compared:
        // the second document is stored when the count reaches 2.
        ASSERT_TRUE(testsupport::waitUntil([&] { return log().count(QStringLiteral("保存成功，请重新放卡!")) == saved; })) << why();
        keepShot(QGuiApplication::primaryScreen()->grabWindow(*main).toImage(), QStringLiteral("scanroad-main-%1.png").arg(p.choice));

        // What the library left in the program folder.
        EXPECT_TRUE(startsWith(inst.dir().read(QStringLiteral("ID01.bmp")), "BM"));
        EXPECT_TRUE(startsWith(inst.dir().read(QStringLiteral("photo_temp.bmp")), "BM"));
        EXPECT_FALSE(inst.dir().read(QStringLiteral("ID01_result.txt")).isEmpty());

        // The stored row.
        const QString where = QStringLiteral(" FROM KvoOTable WHERE 证件类型 = %1").arg(p.choice);
        auto column = [&](const char* name) { return inst.queryKvo(QStringLiteral("SELECT ") + QString::fromUtf8(name) + where); };
        EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
        EXPECT_EQ(column("姓名").toString(), name);
        // Stored as a number, 1 for "男" and 0 otherwise.
        EXPECT_EQ(column("性别").toInt(), slot("Sex") == QStringLiteral("男") ? 1 : 0);
        EXPECT_EQ(column("公民身份号码").toString(), slot("Number"));
        const QDate birth = dateOf(slot("Birth"));
        ASSERT_TRUE(birth.isValid()) << slot("Birth").toStdString();
        // Dates are stored as dates; a permit's birth has no day and is stored on the first.
        auto storedDate = [&](const char* name) { return column(name).toDateTime().date(); };
        EXPECT_EQ(storedDate("出生日期"), birth);
        // The stored address holds at most the first 35 characters.
        EXPECT_EQ(column("住址").toString(), slot("Address").left(35));
        if (p.choice == 1) {
            EXPECT_GT(column("民族").toInt(), 0);
            const QDate issued = dateOf(slot("IssueDate"));
            EXPECT_EQ(storedDate("有效开始日期"), issued);
            // chopped(1) takes off the closing "年", so "20年" counts as 20 years: an issue on 7
            // February 1984 ends on 7 February 2004.
            EXPECT_EQ(storedDate("有效结束日期"), issued.addYears(slot("Validity").chopped(1).toInt()));
        } else if (p.choice == 3) {
            // A passport's issue date slot holds the date of expiry, so it is compared with the
            // end of the period.
            EXPECT_EQ(storedDate("有效结束日期"), dateOf(slot("IssueDate")));
        }
    }
    quillor.stop();
}

} // namespace
