// The main window's creation, show and shutdown on a set-up installation.
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Kvodb.h"
#include "reading/Libraries.h"
#include "reading/Mainform.h"
#include "reading/Programexit.h"
#include "connection.h"
#include "dialogs.h"
#include "filesizelimit.h"
#include "installation.h"
#include "osversion.h"
#include "profile.h"
#include "settings/Setdlg.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLibrary>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString ScannerMissing = QStringLiteral("加载扫描仪动态库失败！");

class MainWindow : public ::testing::Test {
protected:
    // Runs before inst and dialogs are destroyed, so the forms go while their folder still exists.
    // The globals outlive a test in the same process, so each is put back here for the next one.
    // Deleting a null form does nothing, which lets a test free its forms itself.
    void TearDown() override
    {
        delete MainForm;
        MainForm = nullptr;
        delete SetDlg;
        SetDlg = nullptr;
        FreeRecogLibrary();
        FreeKeyboardHookLibrary();
        systemlayer::overrideOsVersion(std::nullopt);
        ProgramType = 0;
        ReaderPort = 0;
        VendorReader = false;
    }

    // The exit code when the creation ends the program.
    std::optional<int> create()
    {
        try {
            // When the constructor throws, the assignment never happens, so MainForm keeps the
            // null it had before. Tests that create more than one window therefore delete the last
            // one and null the pointer first.
            MainForm = new TMainForm;
        } catch (const ProgramExit& e) {
            return e.code;
        }
        return std::nullopt;
    }
    TMainForm& form() { return *MainForm; }
    QString schema(const QString& section, const QString& key)
    {
        return profile::readString(inst.file("schema.ini"), section, key);
    }
    // A stand-in for the compaction program that notes how it was started.
    // The note appears whole (written aside, then renamed).
    void installCompressProbe()
    {
        // The note has two lines: the working folder, then the number of arguments. The script
        // finds its target through QUILLOR_HOME, which a started program inherits from the test
        // process.
        inst.dir().write("compress", "#!/bin/sh\n{ pwd; echo \"$#\"; } > \"$QUILLOR_HOME/started.tmp\" &&"
                                     " mv \"$QUILLOR_HOME/started.tmp\" \"$QUILLOR_HOME/started.txt\"\n");
        QFile::setPermissions(inst.file("compress"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The probe's note, once the started program has written it.
    QByteArray waitForProbe()
    {
        // Looks every 20 ms for up to 30 seconds, because the started program runs on its own and
        // may write its note after the window has closed. On a timeout the read still happens, so
        // callers check what came back.
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(inst.file("started.txt")) && !deadline.hasExpired())
            QThread::msleep(20);
        return inst.dir().read("started.txt");
    }
    void addRecords(const QString& table, int count)
    {
        // One transaction spans the loop, as the compaction test adds thousands of rows at a time.
        // The table name goes into the SQL text as it is, so it must be a plain table name.
        database::Transaction t(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        for (int i = 0; i < count; ++i)
            inst.execKvo(QStringLiteral("INSERT INTO %1(姓名) VALUES('x')").arg(table));
        t.commit();
    }

    // Declared first, so the folder is ready before anything else in the fixture and is removed
    // last.
    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
};

} // namespace

TEST_F(MainWindow, ReaderOnlyShowsTheContactLabelsAndLoadsNoScanner)
{
    // Written before create(), since the window fills the two contact labels while it is being
    // made.
    inst.dir().write("install.ini", "[Database]\r\nDatabasePassword=kestrel817\r\n[Maker]\r\nEmail=help@maker.example\r\nWeb=www.maker.example\r\n");
    ProgramType = 0;
    ASSERT_EQ(create(), std::nullopt);
    EXPECT_TRUE(form().ReadIdButton->isHidden());
    EXPECT_TRUE(form().ScanIdButton->isHidden());
    EXPECT_FALSE(form().Label12->isHidden());
    EXPECT_FALSE(form().Label16->isHidden());
    EXPECT_TRUE(form().Label12->text().endsWith(QStringLiteral("help@maker.example")));
    EXPECT_TRUE(form().Label16->text().endsWith(QStringLiteral("www.maker.example")));
    // With ProgramType 0 the creation does not bind the recognition library, so there is also no
    // message about a scanner, as the next check shows.
    EXPECT_EQ(RecogLibraryHandle, nullptr);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << dialogs.messages().join(u'|').toStdString();
    // The state the card cycle starts from.
    EXPECT_EQ(form().TipLabel->text(), QStringLiteral("正在连接设备，请稍候..."));
    EXPECT_EQ(form().TimeLabel->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The five timers of the card cycle must all be stopped after creation; SysTimer is the one
    // checked to be running.
    EXPECT_FALSE(form().FindCardTimer->isActive() || form().ReadTimer->isActive() || form().ConnTimer->isActive()
                 || form().ReadAddTimer->isActive() || form().ClearTimer->isActive());
    EXPECT_EQ(form().ClearTimer->interval(), 500);
    EXPECT_TRUE(form().SysTimer->isActive());
    EXPECT_TRUE(form().AddComboBox->isHidden());
    EXPECT_FALSE(form().BitBtn2->isEnabled() || form().SaveButton->isEnabled() || form().PrintButton->isEnabled());
    EXPECT_EQ(ReaderPort, 0);
    EXPECT_NE(KeyboardHookLibrary, nullptr);
    EXPECT_EQ(form().size(), QSize(652, 501));
}

TEST_F(MainWindow, ScannerBinding)
{
    // library is the file copied into the program folder as libocrelle.so, loadResult what the
    // fake answers to LoadIdcardLibrary. bound and ready differ on purpose: with "2" all entries
    // resolve and the library stays bound, but the non-zero answer leaves ScannerReady false. The
    // partial library lacks GetButtonDownType, and that one gap leaves every checked entry null.
    struct Case { const char* library; const char* loadResult; const char* message; bool bound; bool ready; };
    const Case cases[] = {
        // None in the program folder: the real library beside the executable
        // binds, and finds no scanner.
        {nullptr, "0", "扫描仪识别失败！", true, false},
        {"libfake_ocrelle_partial.so", "0", "加载扫描仪动态库失败！", false, false},
        {"libfake_ocrelle_full.so", "0", nullptr, true, true},
        {"libfake_ocrelle_full.so", "2", "扫描仪识别失败！", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library ? c.library : "libocrelle.so beside the program") + " answering " + c.loadResult);
        // Takes away the copy of the case before, so that a case finds just the library it names.
        QFile::remove(inst.file("libocrelle.so"));
        if (c.library)
            inst.installLibrary(QString::fromLatin1(c.library), QStringLiteral("libocrelle.so"));
        // The fake reads this when LoadIdcardLibrary is called, which happens during creation, so
        // it must be set before create().
        qputenv("FAKE_OCRELLE_RESULT", c.loadResult);
        dialogs.requests.clear();
        ProgramType = 1;
        ASSERT_EQ(create(), std::nullopt);
        EXPECT_FALSE(form().ReadIdButton->isHidden());
        EXPECT_TRUE(form().Label12->isHidden());
        EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::None);
        }
        EXPECT_EQ(RecogLibraryHandle != nullptr, c.bound);
        // All sixteen entry points are set, or none is.
        EXPECT_EQ(Recog.LoadIdcardLibrary != nullptr, c.bound);
        EXPECT_EQ(Recog.GetButtonDownType != nullptr, c.bound);
        EXPECT_EQ(Recog.RecogPassPortALL != nullptr, c.bound);
        EXPECT_EQ(form().ScannerReady, c.ready);
        // The window goes first, then the library, so the next case starts unbound and loads the
        // file it has installed.
        delete MainForm;
        MainForm = nullptr;
        FreeRecogLibrary();
    }
    qunsetenv("FAKE_OCRELLE_RESULT");
}

TEST_F(MainWindow, ShutdownLetsOcrelleReleaseItsSetUpBeforeUnloadingIt)
{
    inst.installLibrary(QStringLiteral("libfake_ocrelle_full.so"), QStringLiteral("libocrelle.so"));
    // Set before the window is created, because the "load" line is written during creation. The
    // log lies in the test's own folder and starts out empty.
    qputenv("FAKE_OCRELLE_LOG", inst.file("ocrelle.log").toUtf8());
    ProgramType = 1;
    ASSERT_EQ(create(), std::nullopt);
    ASSERT_NE(RecogLibraryHandle, nullptr);
    form().ExitButton->click();
    qunsetenv("FAKE_OCRELLE_LOG");
    // The fake can only write "free" while it is still loaded, so this text shows that the release
    // call came before the unloading, and that each call was made once.
    EXPECT_EQ(inst.dir().read("ocrelle.log"), QByteArray("load\nfree\n"));
    EXPECT_EQ(RecogLibraryHandle, nullptr);
    EXPECT_EQ(Recog.LoadIdcardLibrary, nullptr);
}

// Clear=999 is cut to 60 and SInterval=-3 raised to 0, while DefPort=1005 is taken as it stands.
// RecordCount adds up both record tables: 3 + 2 = 5. With Auto off the save button stays visible,
// the opposite of the next test.
TEST_F(MainWindow, ConfigRowValuesClampedAndTheRecordCount)
{
    inst.execKvo("UPDATE Config SET DefPort=1005, Clear=999, SInterval=-3, Auto=False, ShowLogin=True");
    addRecords("KvoTable", 3);
    addRecords("KvoOTable", 2);
    ASSERT_EQ(create(), std::nullopt);
    EXPECT_EQ(form().DefPort, 1005);
    EXPECT_EQ(form().ClearSeconds, 60);
    EXPECT_EQ(form().SaveIntervalMinutes, 0);
    EXPECT_FALSE(form().AutoSave);
    EXPECT_TRUE(form().ShowLoginFlag);
    EXPECT_EQ(form().RecordCount, 5);
    EXPECT_FALSE(form().SaveButton->isHidden());
}

TEST_F(MainWindow, AutomaticSavingHidesTheSaveButton)
{
    inst.execKvo("UPDATE Config SET Auto=True");
    ASSERT_EQ(create(), std::nullopt);
    EXPECT_TRUE(form().AutoSave);
    EXPECT_TRUE(form().SaveButton->isHidden());
}

TEST_F(MainWindow, DatabaseFailureEndsTheProgram)
{
    // Nothing is repaired between the rounds, so the damage adds up: first no Config row, then
    // also no KvoOTable, then no file. The file must go last, since the first two steps run
    // statements on it.
    const std::function<void()> spoil[] = {
        [this] { inst.execKvo("DELETE FROM Config"); },
        [this] { inst.execKvo("DROP TABLE KvoOTable"); },
        [this] {
            // An open connection could go on using the file after its name is removed, so the idle
            // ones are closed first.
            database::closeIdleConnections();
            QFile::remove(inst.file("Kvo.mdb"));
        },
    };
    for (const auto& s : spoil) {
        s();
        dialogs.requests.clear();
        // Each round must end with code -1, one error message and no window. The null MainForm
        // also lets the next round start without clean-up.
        EXPECT_EQ(create(), -1);
        EXPECT_EQ(MainForm, nullptr);
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("数据库文件打开失败!点击”确定“退出。"));
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
    }
}

// A missing value and "0" both give 1000 ms in silence, "250" is used as it is, and "abc" gives
// 1000 ms with one message quoting it. A bad number does not end the creation.
TEST_F(MainWindow, FindIntervalFromSchemaIniAndOneThatIsNoNumber)
{
    struct Case { const char* value; int interval; bool message; };
    const Case cases[] = {{nullptr, 1000, false}, {"250", 250, false}, {"abc", 1000, true}, {"0", 1000, false}};
    for (const Case& c : cases) {
        // For the missing value the file is written without a [Setting] section, which also wipes
        // out the value of the case before.
        inst.writeSchema(c.value ? QStringLiteral("[Setting]\nFindCardTimerInterval=%1\n").arg(QLatin1String(c.value))
                                 : QStringLiteral("[Progtype]\nType=0\n"));
        dialogs.requests.clear();
        ASSERT_EQ(create(), std::nullopt);
        EXPECT_EQ(form().FindCardTimer->interval(), c.interval) << (c.value ? c.value : "missing");
        EXPECT_EQ(dialogs.requests.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(dialogs.requests[0].text.contains(QStringLiteral("abc")));
        }
        // The rest of the creation still ran: timers off, the hook installed.
        EXPECT_FALSE(form().FindCardTimer->isActive());
        EXPECT_NE(SetHook, nullptr);
        delete MainForm;
        MainForm = nullptr;
    }
}

TEST_F(MainWindow, MissingHookLibraryOrEntryEndsWithOne)
{
    // The 9x family's library is never built: none is found.
    systemlayer::overrideOsVersion(systemlayer::OsVersion{systemlayer::OsPlatform::Windows9x, 4, 10});
    // Starts as TRUE so that the check below can see the failed load switch the typing option off
    // in schema.ini.
    inst.writeSchema("[AutoRecord]\nAutoRecord=TRUE\n");
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("KeyboardHook.dll不能加载!程序退出。")});
    EXPECT_EQ(schema("AutoRecord", "AutoRecord"), QStringLiteral("FALSE"));

    // This library loads but exports SetHookNot instead of SetHook, so creation gets one step
    // further and ends with the other message. The code is 1 again, and the library must not stay
    // loaded after the failure.
    inst.installLibrary("libfake_hook_noentry.so", "libkeyboardhook98.so");
    dialogs.requests.clear();
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("KeyboardHook.dll中函数没找到!程序退出。")});
    EXPECT_EQ(KeyboardHookLibrary, nullptr);
}

TEST_F(MainWindow, ShowSetsTheTypingSwitchAndFormatsUntilAValueIsNoNumber)
{
    // Made before the window is shown, because showing it writes the schema.ini values into this
    // dialog's controls.
    SetDlg = new TSetDlg;
    // The bad SexFormat sits between good values: DateFormat and ExpireFormat are applied before
    // it, NationalityFormat=4 comes after it and is dropped. The one message is for the "x".
    inst.writeSchema("[AutoRecord]\nAutoRecord=true\nDateFormat=3\nExpireFormat=1\nSexFormat=x\nNationalityFormat=4\n");
    ASSERT_EQ(create(), std::nullopt);
    form().show();
    EXPECT_TRUE(SetDlg->AutoRecordCheckBox->isChecked());
    EXPECT_EQ(SetDlg->DateFormatComboBox->currentIndex(), 3);
    EXPECT_EQ(SetDlg->ExpireFormatComboBox->currentIndex(), 1);
    EXPECT_EQ(SetDlg->SexFormatComboBox->currentIndex(), 0);
    EXPECT_EQ(SetDlg->NationalityFormatComboBox->currentIndex(), 0); // after the bad value: not applied
    EXPECT_EQ(dialogs.requests.size(), 1);

    form().hide();
    // The second round covers the other edges: "no" clears the check box, an empty DateFormat
    // falls back to index 0, and SexFormat=6 now gets through because no bad value precedes it.
    inst.writeSchema("[AutoRecord]\nAutoRecord=no\nDateFormat=\nExpireFormat=1\nSexFormat=6\nNationalityFormat=9\n");
    form().show(); // each showing reads them again
    EXPECT_FALSE(SetDlg->AutoRecordCheckBox->isChecked());
    EXPECT_EQ(SetDlg->DateFormatComboBox->currentIndex(), 0);
    EXPECT_EQ(SetDlg->SexFormatComboBox->currentIndex(), 6);
    EXPECT_EQ(SetDlg->NationalityFormatComboBox->currentIndex(), -1); // beyond the list: no selection
}

// Ports 3 and 1005 are stored; 8159 and 17 come out as 0, so such a number never reaches the
// Config row.
TEST_F(MainWindow, ShutdownStoresOnlyRealPortsAndReleasesTheLibraries)
{
    struct Case { int port; int stored; };
    const Case cases[] = {{3, 3}, {1005, 1005}, {8159, 0}, {0, 0}, {17, 0}};
    for (const Case& c : cases) {
        // Back to 0 each time, so a port stored by the case before cannot pass for this one's
        // result.
        inst.execKvo("UPDATE Config SET DefPort=0");
        ASSERT_EQ(create(), std::nullopt);
        // Put there so that its removal by the shutdown can be seen.
        inst.dir().write("photo.bmp", "BM");
        // Set after create(), as creation itself fills DefPort from the Config row and would
        // overwrite it.
        form().DefPort = c.port;
        form().ExitButton->click();
        EXPECT_EQ(inst.queryKvo("SELECT DefPort FROM Config").toInt(), c.stored) << c.port;
        EXPECT_FALSE(QFile::exists(inst.file("photo.bmp")));
        EXPECT_EQ(KeyboardHookLibrary, nullptr);
        EXPECT_EQ(SetHook, nullptr);
        delete MainForm;
        MainForm = nullptr;
    }
}

TEST_F(MainWindow, ClosingWhilePausedForTheHistoryWindowRunsNoShutdown)
{
    ASSERT_EQ(create(), std::nullopt);
    inst.dir().write("photo.bmp", "BM");
    form().DefPort = 3;
    form().PauseState = 1;
    form().close();
    EXPECT_EQ(inst.queryKvo("SELECT DefPort FROM Config").toInt(), 0);
    EXPECT_TRUE(QFile::exists(inst.file("photo.bmp")));
    EXPECT_NE(KeyboardHookLibrary, nullptr);
}

TEST_F(MainWindow, CompactionIsAskedForByCompressTxt)
{
    installCompressProbe();
    // kvoKB and kvodlKB are the sizes given to Kvo.mdb and KvoDL.mdb, where 0 leaves the file as
    // it is. flags is the text expected in compress.txt: H for Kvo.mdb, B for KvoDL.mdb, null for
    // no file at all.
    struct Case { int kvoRecords; qint64 kvoKB; qint64 kvodlKB; const char* oldFile; const char* flags; };
    // The limit for Kvo.mdb grows with its records by 9 KB each: 10000 give 90000 KB, which 102401
    // exceeds, and 20000 give 180000 KB, which it does not. The size must also be above 102400 KB,
    // so exactly that much asks for nothing. KvoDL.mdb is flagged here at 512001 KB, one more than
    // 500 MB.
    const Case cases[] = {
        {10000, 102401, 0, nullptr, "H"},    // estimate 60000 KB, limit 90000 KB
        {20000, 102401, 0, nullptr, nullptr}, // limit 180000 KB
        {10000, 102400, 0, nullptr, nullptr}, // not above 100 MB
        {0, 0, 512001, "XYZ", "B"},           // written anew: nothing of the old file stays
        {10000, 102401, 512001, nullptr, "BH"},
    };
    int inserted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags ? c.flags : "none");
        // inserted holds the rows now in both tables together, so only the difference is added.
        // From 10000 to 20000 that is 5000 for each table; going back to 10000 empties both and
        // fills KvoTable alone.
        if (c.kvoRecords > inserted) {
            // Half in each record table: both count.
            addRecords("KvoTable", (c.kvoRecords - inserted) / 2);
            addRecords("KvoOTable", (c.kvoRecords - inserted) / 2);
            inserted = c.kvoRecords;
        } else if (c.kvoRecords < inserted) {
            inst.execKvo("DELETE FROM KvoTable");
            inst.execKvo("DELETE FROM KvoOTable");
            addRecords("KvoTable", c.kvoRecords);
            inserted = c.kvoRecords;
        }
        // Comes after the rows, since adding them could change the length of the file and the
        // cases depend on a single kilobyte.
        if (c.kvoKB)
            inst.growTo("Kvo.mdb", c.kvoKB);
        if (c.kvodlKB)
            inst.growTo("KvoDL.mdb", c.kvodlKB);
        QFile::remove(inst.file("compress.txt"));
        // A note left by an earlier case would end the wait in waitForProbe at once and be taken
        // for this case's start.
        QFile::remove(inst.file("started.txt"));
        if (c.oldFile)
            inst.dir().write("compress.txt", c.oldFile);
        dialogs.requests.clear();

        ASSERT_EQ(create(), std::nullopt);
        form().close();
        if (c.flags) {
            EXPECT_EQ(inst.dir().read("compress.txt"), QByteArray(c.flags));
            ASSERT_EQ(dialogs.requests.size(), 1);
            EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("数据库文件需要进行优化，优化将在阅读程序退出后自动进行!"));
            EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::None);
            // Started from the program folder, without parameters.
            const QList<QByteArray> started = waitForProbe().split('\n');
            // Guards the two indexes below: a missing or empty note splits into fewer than two
            // parts. Both paths are made canonical because the temporary folder may be reached
            // through a symbolic link, which pwd can show differently.
            ASSERT_GE(started.size(), 2);
            EXPECT_EQ(QDir(QString::fromUtf8(started[0])).canonicalPath(), QDir(inst.folder()).canonicalPath());
            EXPECT_EQ(started[1], "0");
        } else {
            EXPECT_FALSE(QFile::exists(inst.file("compress.txt")));
            EXPECT_TRUE(dialogs.requests.isEmpty());
        }
        delete MainForm;
        MainForm = nullptr;
        // Back to a small file for the next case.
        inst.growTo("KvoDL.mdb", 7);
    }
}

TEST_F(MainWindow, NoCompactionMessageWhenTheFlagFileCannotBeWritten)
{
    installCompressProbe();
    // Large enough to ask for compaction at every shutdown in this test, so a silent one can only
    // come from the flag file.
    inst.growTo("KvoDL.mdb", 512001);
    struct Case { const char* what; std::function<void()> close; std::function<void()> check; };
    const Case cases[] = {
        {"compress.txt is a folder",
         [this] {
             // A folder of that name cannot be opened as a file for writing, so the flag file
             // fails at the opening.
             QDir(inst.folder()).mkdir("compress.txt");
             form().close();
         },
         [this] { EXPECT_TRUE(QFileInfo(inst.file("compress.txt")).isDir()); }},
        {"the disk is full",
         [this] {
             // Written before the limit applies. Under a limit of 0 no file can take new bytes,
             // and the old text must survive the failed attempt.
             inst.dir().write("compress.txt", "XYZ");
             testsupport::withFileSizeLimit(0, [this] { form().close(); });
         },
         [this] { EXPECT_EQ(inst.dir().read("compress.txt"), "XYZ"); }}, // the old file stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(create(), std::nullopt);
        // Cleared after creation, so the check sees just what closing the window brings up.
        dialogs.requests.clear();
        c.close();
        EXPECT_TRUE(dialogs.requests.isEmpty()) << dialogs.messages().join(u'|').toStdString();
        c.check();
        delete MainForm;
        MainForm = nullptr;
        // One of these two fits the case just run: rmdir takes the folder, remove takes the file.
        // The other fails without effect.
        QDir(inst.folder()).rmdir("compress.txt");
        QFile::remove(inst.file("compress.txt"));
    }
    // With room on the disk the same shutdown asks for compaction.
    ASSERT_EQ(create(), std::nullopt);
    form().close();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("数据库文件需要进行优化，优化将在阅读程序退出后自动进行!")});
    EXPECT_EQ(inst.dir().read("compress.txt"), "B");
    // The wait also lets the started program finish its note before the fixture deletes the
    // folder.
    EXPECT_FALSE(waitForProbe().isEmpty());
}

TEST_F(MainWindow, TwentyFormsCreatedOnceAndFreedAgain)
{
    CreateForms();
    EXPECT_TRUE(MainForm && SetDlg && IDDetailDlg && ToPrintDlg && PreviewForm && ViewForm && CardForm && CardBackForm
                && ToForm && BLEditForm && HistoryForm && RecordForm && CustInputForm && CustomSetDlg && ScanIdForm
                && IdCardSelForm && BLPhotoForm && BLFrm && UserForm && LoginForm);
    // The first showing of the main window reads into the settings dialog, which exists by then.
    inst.writeSchema("[AutoRecord]\nDateFormat=2\n");
    MainForm->show();
    EXPECT_EQ(SetDlg->DateFormatComboBox->currentIndex(), 2);
    // Must null the pointers as well as free the forms, as TearDown deletes MainForm and SetDlg
    // once more.
    DestroyForms();
    EXPECT_FALSE(MainForm || SetDlg || LoginForm || HistoryForm);

    // A main window that ends the program leaves no form behind.
    inst.execKvo("DELETE FROM Config");
    // The exit exception has to reach the caller, but only after the forms made so far are freed
    // and their pointers cleared.
    EXPECT_THROW(CreateForms(), ProgramExit);
    EXPECT_FALSE(MainForm || SetDlg || LoginForm);
}
