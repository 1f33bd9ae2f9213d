// The settings dialog on a set-up installation with the main window: the
// load from sample schema.ini files, the apply and cancel of the settings
// command, the filters, checks and choosers of the pages.
#include "settingsfixture.h"

#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Mainform.h"
#include "settings/Numberfield.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"
#include "gbk_qt.h"
#include "osversion.h"
#include "profile.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <functional>



using testsupport::Settings;

// Googletest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside QString. Moved into the unnamed namespace below, it would no longer be found, and failure
// messages would lose the readable text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The smallest schema the tests load. All other keys are missing from it, so what the dialog shows
// afterwards are the defaults, or values that come from somewhere other than the file.
const QString OnlyProgtype = QStringLiteral("[Progtype]\nType=0\n");

TEST_F(Settings, SchemaWithOnlyProgtypeLoadsEveryDefault)
{
    // Each of these is moved away from its default first, so the checks below prove that the load
    // resets a used dialog and does not just find an untouched one.
    d().IDCheckBox->setChecked(true);
    d().PhotoCheckBox->setChecked(true);
    d().RadioButton2->setChecked(true);
    d().AutoRecordCheckBox->setChecked(true);
    d().RightAutoRecordListView->addItem(QStringLiteral("姓名"));
    d().CheckBox3->setChecked(true);
    // Selecting RadioButton2 above may already have called the reader. Counting here and cutting
    // the list with mid() leaves just the calls made by the load.
    const qsizetype callsBefore = versionCalls().size();
    load(OnlyProgtype);

    EXPECT_FALSE(d().IDCheckBox->isChecked());
    EXPECT_FALSE(d().DirectoryEdit->isEnabled());
    EXPECT_FALSE(d().PhotoCheckBox->isChecked());
    EXPECT_FALSE(d().RadioButton8->isEnabled());
    EXPECT_TRUE(d().RadioButton1->isChecked());
    // The load sets the program's global as well as the button, so a schema takes effect without
    // OK being pressed.
    EXPECT_EQ(BeepType, 1);
    EXPECT_EQ(versionCalls().mid(callsBefore), QStringList{QStringLiteral("Varnel_SetNewVersion(0)")});
    EXPECT_FALSE(d().AutoRecordCheckBox->isChecked());
    EXPECT_FALSE(d().RightAutoRecordListView->isEnabled());
    EXPECT_EQ(d().RightAutoRecordListView->count(), 0);
    for (QComboBox* box : {d().DateFormatComboBox, d().ExpireFormatComboBox, d().SexFormatComboBox,
                           d().NationalityFormatComboBox, d().NameFormatComboBox, d().ExpireEndComboBox,
                           d().AddressComboBox, d().CodeComboBox, d().AgencyComboBox, d().ComboBox1, d().ComboBox5})
        EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_FALSE(d().SlotSwitch(slot)->isChecked());
        EXPECT_EQ(d().SlotSwitch(slot)->text(), QStringLiteral("无"));
        EXPECT_EQ(d().SlotKeyLabel(slot)->text(), QStringLiteral("无"));
        EXPECT_FALSE(d().SlotEditButton(slot)->isEnabled());
        // The slots use entries 11 to 18 of the code table: slot 1 is at 10 + 1 and slot 8 at 10 +
        // 8. Zero means no key.
        EXPECT_EQ(d().HotKeyCodes[std::size_t(10 + slot)], 0);
    }
    EXPECT_EQ(d().Label4->text(), QStringLiteral("读卡设置"));
}

TEST_F(Settings, LoadCasesOfSampleFiles)
{
    // The cases share one dialog and run in order, so a case starts from the state the one before
    // it left. Some depend on that, so reordering or removing a case can break a later one.
    struct Case {
        const char* what;
        const char* schema;
        // The lambdas capture nothing and get the fixture as an argument, which lets the table be
        // built before any case runs.
        std::function<void(Settings&)> check;
    };
    const QString gbkFolder = inst.file(QStringLiteral("图片/证件"));
    const Case cases[] = {
        {"true in lower case turns typing on, but not a slot", "[AutoRecord]\nAutoRecord=true\n[5]\nAvailable=true\n[6]\nAvailable=TRUE\n",
         [](Settings& t) {
             EXPECT_TRUE(t.d().AutoRecordCheckBox->isChecked());
             EXPECT_TRUE(t.d().NewAddCheckBox->isEnabled());
             EXPECT_FALSE(t.d().CheckBox5->isChecked());
             EXPECT_TRUE(t.d().CheckBox6->isChecked());
             EXPECT_TRUE(t.d().RzBitBtn6->isEnabled());
             // Slot 6 has no Name entry, so its caption is the placeholder although the slot is
             // switched on.
             EXPECT_EQ(t.d().CheckBox6->text(), QStringLiteral("无"));
         }},
        {"buzzer: the hidden choice and no reader call", "[Beep]\nBeepType=3\n",
         [](Settings& t) {
             EXPECT_TRUE(t.d().RadioButton3->isChecked());
             EXPECT_EQ(BeepType, 3);
             // Calls are cleared before each case, so an empty list means that loading type 3 by
             // itself did not touch the reader. Types 1 and 2 do call it, with 0 and 1.
             EXPECT_TRUE(t.versionCalls().isEmpty());
         }},
        {"reader signal only", "[Beep]\nBeepType=2\n",
         [](Settings& t) {
             EXPECT_TRUE(t.d().RadioButton2->isChecked());
             EXPECT_EQ(BeepType, 2);
             EXPECT_EQ(t.versionCalls(), QStringList{QStringLiteral("Varnel_SetNewVersion(1)")});
         }},
        {"finding and module modes", "[BackGround]\nFindCard=2\n[SAM]\nHas=2\n",
         [](Settings& t) {
             EXPECT_TRUE(t.d().RadioButton5->isChecked());
             EXPECT_EQ(FindCardMode, 2);
             EXPECT_TRUE(t.d().RadioButton7->isChecked());
             EXPECT_EQ(SamMode, 2);
         }},
        {"0 leaves the modes as they were", "[BackGround]\nFindCard=0\n[SAM]\nHas=x\n",
         [](Settings& t) {
             // The values checked here were set by the case before. Neither the number 0 nor the
             // text "x" counts as a mode, so both buttons and both globals keep their 2.
             EXPECT_TRUE(t.d().RadioButton5->isChecked());
             EXPECT_EQ(FindCardMode, 2);
             EXPECT_TRUE(t.d().RadioButton7->isChecked());
             EXPECT_EQ(SamMode, 2);
         }},
        {"card image off: folder and quality not loaded", "[Save]\nSaveToJPG=0\nSaveDirectory=/elsewhere\nCompressQuality=55\n",
         [](Settings& t) {
             EXPECT_EQ(t.d().DirectoryEdit->text(), QString());
             // The 55 in the file is ignored while the card image is off. The next case switches
             // it on with the same number and gets 55.
             EXPECT_EQ(t.d().CompressQualityTrackBar->value(), 100);
             EXPECT_FALSE(t.d().CompressQualityTrackBar->isEnabled());
         }},
        {"quality 55", "[Save]\nSaveToJPG=1\nSaveDirectory=/img\nCompressQuality=55\n",
         [](Settings& t) {
             EXPECT_EQ(t.d().CompressQualityTrackBar->value(), 55);
             EXPECT_EQ(t.d().CompressQualityEdit->text(), QStringLiteral("55%"));
             EXPECT_TRUE(t.d().DirectoryButton->isEnabled());
             EXPECT_EQ(t.d().DirectoryEdit->text(), QStringLiteral("/img"));
         }},
        {"quality 150 and empty", "[Save]\nSaveToJPG=1\nCompressQuality=150\n",
         [](Settings& t) {
             // The slider stops at its upper end, but the text is built from the stored value, so
             // the two differ: 100 on the slider and 150% beside it.
             EXPECT_EQ(t.d().CompressQualityTrackBar->value(), 100);
             EXPECT_EQ(t.d().CompressQualityEdit->text(), QStringLiteral("150%"));
             t.load(QStringLiteral("[Save]\nSaveToJPG=1\n"));
             // Without a stored quality the text has nothing before its percent sign, and the
             // slider goes to 40.
             EXPECT_EQ(t.d().CompressQualityTrackBar->value(), 40);
             EXPECT_EQ(t.d().CompressQualityEdit->text(), QStringLiteral("%"));
         }},
        {"photo by file name, paths always read", "[Save]\nPhotoToJPG=1\nPhotoSaveDirectory=/p/a.jpg\nSNPhotoSaveDirectory=/sn\n",
         [](Settings& t) {
             EXPECT_TRUE(t.d().PhotoCheckBox->isChecked());
             EXPECT_TRUE(t.d().RadioButton8->isChecked());
             EXPECT_TRUE(t.d().PhotoDirectoryButton->isEnabled());
             // Only the button of the chosen photo form is enabled. PhotoToJPG=1 selects the form
             // with a file name, so the folder button stays off.
             EXPECT_FALSE(t.d().PhotoDirectorySNButton->isEnabled());
             EXPECT_EQ(t.d().PhotoDirectoryEdit->text(), QStringLiteral("/p/a.jpg"));
             EXPECT_EQ(t.d().PhotoDirectorySNEdit->text(), QStringLiteral("/sn"));
             t.load(QStringLiteral("[Save]\nPhotoToJPG=9\nSNPhotoSaveDirectory=/other\n"));
             EXPECT_FALSE(t.d().PhotoCheckBox->isChecked());
             // The value 9 is neither photo form and switches the photo off. The path is still
             // read, so the field shows the new folder while disabled.
             EXPECT_FALSE(t.d().PhotoDirectorySNEdit->isEnabled());
             EXPECT_EQ(t.d().PhotoDirectorySNEdit->text(), QStringLiteral("/other"));
         }},
        {"steps: tokens in any case, an unknown one repeats the caption before",
         "[AutoRecord]\nCount=5\n0=Tab\n1=name\n2=Enter\n3=nothing\n4=YEAR\n",
         [](Settings& t) {
             // The rows are gathered into a list so that one comparison covers their number, order
             // and text. Steps 3 and 4 are unknown and both show the caption of step 2.
             QStringList captions;
             for (int i = 0; i < t.d().RightAutoRecordListView->count(); ++i)
                 captions << t.d().RightAutoRecordListView->item(i)->text();
             EXPECT_EQ(captions, QStringList({"TAB键", "姓名", "Enter键", "Enter键", "Enter键"}));
             t.load(QStringLiteral("[AutoRecord]\nCount=2\n0=bad\n1=SPACE\n"));
             // The list ended with "Enter键" before this load, yet the unknown first step is empty.
             // The caption that is repeated therefore starts afresh with each load.
             EXPECT_EQ(t.d().RightAutoRecordListView->item(0)->text(), QString());
             EXPECT_EQ(t.d().RightAutoRecordListView->item(1)->text(), QStringLiteral("空格键"));
         }},
        {"a huge step count is bounded", "[AutoRecord]\nCount=2000000000\n0=Tab\n",
         [](Settings& t) { EXPECT_EQ(t.d().RightAutoRecordListView->count(), 1000); }},
        {"formats, out of range and no number", "[AutoRecord]\nDateFormat=4\nSexFormat=7\nNationalityFormat=abc\nExpireEndFormat=2\nNewAddress=3\nAgencyFormat=-1\n",
         [](Settings& t) {
             // An index inside the list is used as it is, while 7 and -1 leave nothing selected.
             // Text that is no number counts as 0 and picks the first item. For the check box, the
             // 3 is simply not zero.
             EXPECT_EQ(t.d().DateFormatComboBox->currentIndex(), 4);
             EXPECT_EQ(t.d().SexFormatComboBox->currentIndex(), -1);
             EXPECT_EQ(t.d().NationalityFormatComboBox->currentIndex(), 0);
             EXPECT_EQ(t.d().ExpireEndComboBox->currentIndex(), 2);
             EXPECT_TRUE(t.d().NewAddCheckBox->isChecked());
             EXPECT_EQ(t.d().AgencyComboBox->currentIndex(), -1);
         }},
        {"a font that is not installed", "[Font]\nName=No Such Font 123\n",
         [](Settings& t) {
             // findText gives -1 when the font is missing. The comparison then expects no
             // selection, so it holds on machines with and without this font.
             const int songti = t.d().FontTypeComBox->findText(QStringLiteral("宋体"));
             EXPECT_EQ(t.d().FontTypeComBox->currentIndex(), songti);
             // Not installed, it is still the text the box shows.
             EXPECT_EQ(t.d().FontTypeComBox->placeholderText(), QStringLiteral("宋体"));
             // Compares the first two names only, as a sample of the sort order, which ignores
             // case.
             EXPECT_EQ(t.d().FontTypeComBox->itemText(0).compare(t.d().FontTypeComBox->itemText(1), Qt::CaseInsensitive) < 0, true);
             EXPECT_GE(t.d().FontTypeComBox->findText(QStringLiteral("Default")), 0);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so a failure there would not tell which case it belongs
        // to. The trace adds the case's description to the message.
        SCOPED_TRACE(c.what);
        clearCalls();
        load(QString::fromUtf8(c.schema));
        c.check(*this);
    }

    // GBK on disk, CR LF lines: a Chinese folder comes back as written.
    load(QStringLiteral("[Save]\nSaveToJPG=1\nSaveDirectory=") + gbkFolder + u'\n');
    EXPECT_EQ(d().DirectoryEdit->text(), gbkFolder);
    // Looks at the raw bytes, because reading through the same code that wrote them could hide a
    // wrong encoding. The text was passed with a bare line feed, yet the file must hold CR LF.
    EXPECT_TRUE(inst.dir().read(QStringLiteral("schema.ini")).contains(gbk::encode(gbkFolder) + "\r\n"));

    // An installed font is chosen by its exact name.
    const QString font = QFontDatabase::families().value(0);
    load(QStringLiteral("[Font]\nName=") + font + u'\n');
    EXPECT_EQ(d().FontTypeComBox->currentText(), font);
}

TEST_F(Settings, ConfigCopiesUsersAndTheLoginSwitch)
{
    // These values belong to the form and not to schema.ini. The load has to copy them into the
    // dialog even though the file does not mention them.
    form().AutoSave = true;
    form().SaveIntervalMinutes = 7;
    form().ClearSeconds = 12;
    form().ShowLoginFlag = true;
    load(OnlyProgtype);
    EXPECT_TRUE(d().AutoSaveRadio->isChecked());
    EXPECT_TRUE(d().IntervalEdit->isEnabled());
    // The field and its spin button are separate controls and must agree after the load. Otherwise
    // the next step of the button would start from an old number.
    EXPECT_EQ(d().IntervalEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(d().UpDown1->value(), 7);
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(d().UpDown2->value(), 12);
    // No user: the switch warns and goes off again.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("开启用户登录需要至少要有一个用户！")});
    EXPECT_FALSE(d().LoginCheckBox->isChecked());
    // Only a first user can be added: the list and the add button wait for it.
    EXPECT_TRUE(d().AddUserButton->isEnabled());
    EXPECT_TRUE(d().UserListView->isEnabled());
    EXPECT_FALSE(d().DelUserButton->isEnabled());
    EXPECT_FALSE(d().ModifyPWButton->isEnabled());

    inst.execKvo(QStringLiteral("INSERT INTO UserTable (UName, UPW) VALUES ('张三', 'x'), ('li', 'y')"));
    // Drops the warning of the first load, so that the empty list below speaks for the second load
    // alone.
    dialogs.requests.clear();
    form().AutoSave = false;
    load(OnlyProgtype);
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_TRUE(d().HandSaveRadio->isChecked());
    EXPECT_FALSE(d().Label5->isEnabled());
    ASSERT_EQ(d().UserListView->count(), 2);
    EXPECT_EQ(d().UserListView->item(0)->text(), QStringLiteral("张三"));
    // The flag was not set again since the first load. It is still true after the refusal there,
    // and with two users present the box now stays on.
    EXPECT_TRUE(d().LoginCheckBox->isChecked());
    EXPECT_TRUE(d().ModifyPWButton->isEnabled());

    // The users cannot be read: the list and the switch stay as they were.
    inst.execKvo(QStringLiteral("DROP TABLE UserTable"));
    // The flag now disagrees with the box, which is on. If the load still copied the switch after
    // failing to read the users, the last check would find it off.
    form().ShowLoginFlag = false;
    load(QStringLiteral("[Print]\nAutoPrint=1\n"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("用户数据库打开错误!")});
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
    EXPECT_TRUE(d().AutoPrintCheckBox->isChecked()); // loaded before the users
    EXPECT_EQ(d().UserListView->count(), 2);
    EXPECT_TRUE(d().LoginCheckBox->isChecked());
}

// The keys of each section, in file order, with their values.
QStringList sectionLines(const QString& file, const QString& section)
{
    // Gives the section as "key=value" lines. Comparing whole lists also catches a surplus key, a
    // missing one or a changed order, which single lookups would miss.
    QStringList out;
    for (const QString& key : profile::keys(file, section))
        out << key + u'=' + profile::readString(file, section, key);
    return out;
}

TEST_F(Settings, OkWritesTheKeysTheConfigRowAndTheProgramValues)
{
    // The file starts with five steps, and the test then stores three, so keys 3 and 4 show what
    // happens to leftovers. With so long an interval the timer can be seen running without firing
    // during the test.
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=3600000\n"
                                    "[AutoRecord]\nCount=5\n0=NAME\n1=SEX\n2=Tab\n3=Enter\n4=ADDRESS\n"));
    // Takes the second family, so at least two fonts must be installed for the checks of the font
    // to mean anything.
    const QString font = QFontDatabase::families().value(1);
    clearCalls();
    // The lambda makes the user's changes while the settings command is open. The last argument
    // chooses how it ends: true for OK, false for Cancel.
    runSettings(
        [&] {
            d().AutoSaveRadio->setChecked(true);
            d().IntervalEdit->setText(QStringLiteral("9"));
            d().CleanEdit->setText(QStringLiteral("3"));
            d().FontTypeComBox->setCurrentIndex(d().FontTypeComBox->findText(font));
            d().IDCheckBox->setChecked(true);
            // The blanks around both paths are there to be removed: the stored values checked
            // below have none.
            d().DirectoryEdit->setText(QStringLiteral("  /cards  "));
            d().CompressQualityTrackBar->setValue(65);
            d().PhotoCheckBox->setChecked(true);
            d().RadioButton8->setChecked(true);
            d().PhotoDirectoryEdit->setText(QStringLiteral(" /p/last.jpg"));
            d().RadioButton2->setChecked(true);
            d().RadioButton5->setChecked(true);
            d().RadioButton7->setChecked(true);
            d().AutoPrintCheckBox->setChecked(true);
            // Item 2 is CTRL and item 5 is F5, which must come out as NAME=CTRL+F5 in the [Key]
            // section.
            d().NameCbb1->setCurrentIndex(2);
            d().NameCbb2->setCurrentIndex(5);
            d().ComboBox2->setCurrentIndex(1);
            d().CheckBox9->setChecked(false);
            d().CheckBox2->setChecked(true);
            d().AutoRecordCheckBox->setChecked(true);
            d().RightAutoRecordListView->clear();
            // The list holds captions, but the file holds tokens. Saving has to map them back:
            // "证件号码" becomes IDCODE and "空格键" becomes Space.
            for (const char* c : {"TAB键", "证件号码", "空格键"})
                d().RightAutoRecordListView->addItem(QString::fromUtf8(c));
            d().ExpireEndComboBox->setCurrentIndex(-1);
            d().SexFormatComboBox->setCurrentIndex(6);
        },
        true);

    const QString file = inst.file(QStringLiteral("schema.ini"));
    EXPECT_EQ(sectionLines(file, QStringLiteral("Font")), QStringList{QStringLiteral("Name=") + font});
    // The photo is stored by file name, so no SNPhotoSaveDirectory line appears. Only the path of
    // the chosen form is written.
    EXPECT_EQ(sectionLines(file, QStringLiteral("Save")),
              QStringList({"SaveToJPG=1", "CompressQuality=65", "SaveDirectory=/cards", "PhotoToJPG=1",
                           "PhotoSaveDirectory=/p/last.jpg"}));
    EXPECT_EQ(sectionLines(file, QStringLiteral("Beep")), QStringList{"BeepType=2"});
    EXPECT_EQ(sectionLines(file, QStringLiteral("BackGround")), QStringList{"FindCard=2"});
    EXPECT_EQ(sectionLines(file, QStringLiteral("SAM")), QStringList{"Has=2"});
    EXPECT_EQ(sectionLines(file, QStringLiteral("Print")), QStringList{"AutoPrint=1"});
    const QStringList key = sectionLines(file, QStringLiteral("Key"));
    EXPECT_EQ(key, QStringList({"NAME=CTRL+F5", "SEX=无", "NATIONALITY=无", "BIRTHDAY=无", "ADDRESS=无", "IDCODE=无", "AGENCY=无",
                                "EXPIRE=无", "EXPIREBEGIN=无", "EXPIREEND=无", "PHOTO=无", "DateFormat=0", "ExpireFormat=1",
                                "SexFormat=0", "NationalityFormat=0", "NameFormat=0", "AddressFormat=0", "NewAddress=0",
                                "CodeFormat=0", "AgencyFormat=0"}));
    // A slot that is off gets a step count of 0 as well. For slot 2, which is on, just the switch
    // is written.
    EXPECT_EQ(sectionLines(file, QStringLiteral("1")), QStringList({"Available=FALSE", "Count=0"}));
    EXPECT_EQ(sectionLines(file, QStringLiteral("2")), QStringList({"Available=TRUE"}));
    // Old step keys beyond the new count stay.
    EXPECT_EQ(sectionLines(file, QStringLiteral("AutoRecord")),
              QStringList({"Count=3", "0=Tab", "1=IDCODE", "2=Space", "3=Enter", "4=ADDRESS", "AutoRecord=TRUE",
                           "DateFormat=0", "ExpireFormat=0", "SexFormat=6", "NationalityFormat=0", "NameFormat=0",
                           "ExpireEndFormat=-1", "AddressFormat=0", "NewAddress=0", "CodeFormat=0", "AgencyFormat=0"}));
    // Sections that were already in the file keep their places, and new ones follow in the order
    // in which they are saved.
    EXPECT_EQ(profile::sections(file), QStringList({"Progtype", "Setting", "AutoRecord", "Font", "Save", "Beep", "BackGround",
                                                     "SAM", "Print", "Key", "1", "2", "3", "4", "5", "6", "7", "8"}));

    // Config: integers and Booleans in Jet's form, -1 for true.
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Clear FROM Config")).toInt(), 3);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT SInterval FROM Config")).toInt(), 9);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Auto FROM Config")).toInt(), -1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT ShowLogin FROM Config")).toInt(), 0);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT DefPort FROM Config")).toInt(), 0);

    // OK must also reach the running program. From here on the form's own values and the globals
    // are checked, not what was stored.
    EXPECT_TRUE(form().AutoSave);
    EXPECT_EQ(form().SaveIntervalMinutes, 9);
    EXPECT_EQ(form().ClearSeconds, 3);
    EXPECT_EQ(form().CardFontName, font);
    EXPECT_EQ(form().Lname->font().family(), font);
    EXPECT_TRUE(form().SaveButton->isHidden());
    EXPECT_EQ(BeepType, 2);
    EXPECT_EQ(FindCardMode, 2);
    EXPECT_EQ(SamMode, 2);
    EXPECT_TRUE(versionCalls().endsWith(QStringLiteral("Varnel_SetNewVersion(1)")));
    // After the command the form is ready for cards again: not paused, no document type left, and
    // the search timer running.
    EXPECT_EQ(form().PauseState, 0);
    EXPECT_EQ(form().DocumentType, 0);
    EXPECT_TRUE(form().FindCardTimer->isActive());

    // Reading the row back gives the same states.
    form().AutoSave = false;
    inst.execKvo(QStringLiteral("UPDATE Config SET Auto=True"));
    d().LoadSettings();
    // The 65 was written by the OK above, so getting it back closes the circle from dialog to file
    // to dialog.
    EXPECT_EQ(d().CompressQualityTrackBar->value(), 65);
    EXPECT_TRUE(d().RadioButton7->isChecked());

    // Card image and photo off: only the switches change; manual saving
    // shows the Save button and stops a pending save.
    form().AutoSaveTimer->start();
    runSettings(
        [&] {
            d().HandSaveRadio->setChecked(true);
            d().IDCheckBox->setChecked(false);
            d().PhotoCheckBox->setChecked(false);
            d().RadioButton3->setChecked(true);
        },
        true);
    // Compared with the list after the first OK, only the two switches went from 1 to 0. Quality
    // and paths survive for the next time the images are switched on.
    EXPECT_EQ(sectionLines(file, QStringLiteral("Save")),
              QStringList({"SaveToJPG=0", "CompressQuality=65", "SaveDirectory=/cards", "PhotoToJPG=0",
                           "PhotoSaveDirectory=/p/last.jpg"}));
    EXPECT_EQ(ini(QStringLiteral("Beep"), QStringLiteral("BeepType")), QStringLiteral("3"));
    EXPECT_EQ(BeepType, 3);
    EXPECT_FALSE(form().SaveButton->isHidden());
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Auto FROM Config")).toInt(), 0);
}

TEST_F(Settings, CancelStoresNothingAndLoadsTheDialogAgain)
{
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=3600000\n[Print]\nAutoPrint=1\n"
                                    "[Key]\nNAME=ALT+A\n"));
    d().LoadSettings();
    // The file is kept as bytes, so even a rewrite with the same values in another layout would
    // count as a change.
    const QByteArray before = inst.dir().read(QStringLiteral("schema.ini"));
    ASSERT_EQ(reader.put(testsupport::cardText()), 0);
    readCard();
    // There must be a card on the display first, otherwise the empty name at the end would prove
    // nothing about clearing it.
    ASSERT_FALSE(form().Lname->text().isEmpty());
    // A value other than 0, so that the 0 checked at the end shows a reset.
    form().DocumentType = 2;
    runSettings(
        [&] {
            d().AutoPrintCheckBox->setChecked(false);
            d().NameCbb2->setCurrentIndex(0);
            d().AutoSaveRadio->setChecked(false);
            d().HandSaveRadio->setChecked(true);
            d().CleanEdit->setText(QStringLiteral("44"));
        },
        false);
    EXPECT_EQ(inst.dir().read(QStringLiteral("schema.ini")), before);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT Clear FROM Config")).toInt(), 0);
    // The lambda changed these controls, and they show the stored values again. Cancel therefore
    // reloads the dialog and does not leave the rejected edits for its next opening.
    EXPECT_TRUE(d().AutoPrintCheckBox->isChecked());
    EXPECT_EQ(d().NameCbb1->currentText(), QStringLiteral("ALT"));
    EXPECT_EQ(d().NameCbb2->currentText(), QStringLiteral("A"));
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(form().Lname->text().isEmpty()); // the display cleared
    EXPECT_FALSE(form().Card);
    EXPECT_EQ(form().CardThread, nullptr);
    EXPECT_EQ(form().DocumentType, 0);
    EXPECT_EQ(form().PauseState, 0);
    EXPECT_TRUE(form().FindCardTimer->isActive());
}

TEST_F(Settings, FailedConfigUpdateOrSettingsWriteIsReportedAndKeepsTheOldValues)
{
    const QByteArray before = inst.dir().read(QStringLiteral("schema.ini"));
    // Without the table the update of the Config row must fail. The database is written before
    // schema.ini, so the failure has to leave the file and the running values alone.
    inst.execKvo(QStringLiteral("DROP TABLE Config"));
    runSettings(
        [&] {
            d().AutoSaveRadio->setChecked(true);
            d().CleanEdit->setText(QStringLiteral("5"));
            d().RadioButton2->setChecked(true);
        },
        true);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("设置保存到数据库失败!")});
    EXPECT_EQ(form().ClearSeconds, 0);
    EXPECT_TRUE(form().AutoSave); // the fixture's row said automatic saving
    // The dialog had RadioButton2 selected, which stands for type 2. The global stays at 1 because
    // the values are applied only after a successful save.
    EXPECT_EQ(BeepType, 1);
    EXPECT_EQ(inst.dir().read(QStringLiteral("schema.ini")), before);
    EXPECT_EQ(form().PauseState, 0);

    // Puts the table back, so the second half gets past the database and fails at the file
    // instead.
    inst.execKvo(QStringLiteral("CREATE TABLE Config (DefPort long, Clear long, Auto bit, SInterval long, Cols text(20), "
                                "ShowLogin bit)"));
    inst.execKvo(QStringLiteral("INSERT INTO Config VALUES (0, 0, True, 5, '01234', False)"));
    // Relies on the system enforcing the read-only permission. For an account that is exempt, such
    // as root on Unix, the write would succeed and the test would fail.
    QFile::setPermissions(inst.file(QStringLiteral("schema.ini")), QFileDevice::ReadOwner);
    dialogs.requests.clear();
    runSettings([&] { d().RadioButton2->setChecked(true); d().RadioButton7->setChecked(true); }, true);
    // Write access comes back before the checks, so a failing check cannot leave a locked file
    // behind.
    QFile::setPermissions(inst.file(QStringLiteral("schema.ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("设置文件写入失败!")});
    EXPECT_EQ(BeepType, 1);
    EXPECT_EQ(SamMode, 1);
    EXPECT_EQ(inst.dir().read(QStringLiteral("schema.ini")), before);
}

TEST(NumberField, TypedCharacterAgainstTheLimit)
{
    struct Case { const char* text; int selStart, selLength, caret; char16_t key; NumberKey result; };
    // The key is judged by the number it would produce, with 60 as the limit. A 7 after "6" gives
    // 67 and is too large, while a 0 gives exactly 60 and passes. A 7 before "5" gives 75, so the
    // caret counts. With the 1 of "61" selected, a 0 replaces it and gives 60. Digits outside
    // ASCII are dropped.
    const Case cases[] = {
        {"6", 0, 0, 1, u'7', NumberKey::TooLarge}, {"6", 0, 0, 1, u'0', NumberKey::Pass},
        {"45", 0, 2, 2, u'9', NumberKey::Pass},    {"12", 0, 0, 2, u'3', NumberKey::TooLarge},
        {"00", 0, 0, 2, u'5', NumberKey::Pass},    {"5", 0, 0, 0, u'7', NumberKey::TooLarge},
        {"5", 0, 0, 1, u'a', NumberKey::Drop},     {"5", 0, 0, 1, u'-', NumberKey::Drop},
        {"99", 0, 0, 2, u'\b', NumberKey::Pass},   {"", 0, 0, 0, u'6', NumberKey::Pass},
        {"61", 1, 1, 1, u'0', NumberKey::Pass},    {"3", 0, 0, 0, u'٣', NumberKey::Drop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNumberKey(QString::fromUtf8(c.text), c.selStart, c.selLength, c.caret, QChar(c.key), 60), c.result)
            << c.text << " + " << char(c.key);
}

TEST_F(Settings, NumberFieldsFilterTypingAndFillEmptyFields)
{
    // Sends one key press per character straight to the field, so the test needs neither focus nor
    // an active window. Backspace also needs its key code, because the field acts on that and not
    // on the text.
    const auto type = [](QLineEdit* edit, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, ch == u'\b' ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    };
    struct Case { QLineEdit* edit; const char* start; const char* typed; const char* result; const char* message; };
    // The interval field is enabled only with automatic saving, and a disabled widget ignores key
    // presses.
    d().AutoSaveRadio->setChecked(true);
    // In the fourth case 005 is within the limit, so no message appears, but the field still keeps
    // its two characters. In the fifth, the letter, slash and blank are dropped silently and only
    // the 5 arrives.
    const Case cases[] = {
        {d().CleanEdit, "6", "7", "6", "设定不能超过上限值60秒"},
        {d().CleanEdit, "6", "0", "60", nullptr},
        {d().IntervalEdit, "12", "3", "12", "设定不能超过上限值60分钟"},
        {d().IntervalEdit, "00", "5", "00", nullptr},
        {d().IntervalEdit, "", "x/ 5", "5", nullptr},
        {d().CleanEdit, "45", "\b", "4", nullptr},
    };
    for (const Case& c : cases) {
        dialogs.requests.clear();
        c.edit->setText(QString::fromUtf8(c.start));
        c.edit->setCursorPosition(int(c.edit->text().size()));
        type(c.edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.result)) << c.start << "+" << c.typed;
        EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.typed;
        if (c.message) {
            EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Information);
        }
    }
    // Selecting both digits of 45 and typing 9 gives 9.
    d().IntervalEdit->setText(QStringLiteral("45"));
    // The result counts and not the old text: the 9 replaces the selection, whereas appended to 45
    // it would give 459 and be refused.
    d().IntervalEdit->selectAll();
    type(d().IntervalEdit, QStringLiteral("9"));
    EXPECT_EQ(d().IntervalEdit->text(), QStringLiteral("9"));

    // Leaving the fields; OK fills empty ones.
    d().IntervalEdit->setText(QStringLiteral("00"));
    // The two fields differ when left. The interval is rewritten as a number, so "00" becomes "0",
    // while the other field keeps "00" and is filled only when empty.
    d().IntervalEditExit();
    EXPECT_EQ(d().IntervalEdit->text(), QStringLiteral("0"));
    d().CleanEdit->setText(QStringLiteral("00"));
    d().CleanEditExit();
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("00"));
    d().CleanEdit->clear();
    d().CleanEditExit();
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("0"));
    d().IntervalEdit->clear();
    d().CleanEdit->clear();
    // Calls OK without leaving the fields first, so filling them cannot depend on the exit
    // handlers.
    d().OKBtnClick();
    EXPECT_EQ(d().IntervalEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("0"));
    // The spin button counts in its field.
    d().UpDown2->setValue(17);
    EXPECT_EQ(d().CleanEdit->text(), QStringLiteral("17"));
}

TEST_F(Settings, CloseChecksAndHotKeyRepetition)
{
    struct Case {
        const char* what;
        std::function<void(TSetDlg&)> set;
        const char* message; // nullptr: the dialog closes
        // The widget that should have the focus after a refusal, so the user can correct the entry
        // at once. With nullptr the focus is not checked.
        QWidget* focus;
    };
    TSetDlg& dlg = d();
    // Removes all reasons for a refusal, so each case fails only for what it sets itself. The slot
    // codes need clearing too, as they take part in the search for repetitions.
    const auto clean = [](TSetDlg& t) {
        t.IDCheckBox->setChecked(false);
        t.PhotoCheckBox->setChecked(false);
        for (const auto& row : t.HotKeyRows()) {
            row.modifier->setCurrentIndex(0);
            row.keyBox->setCurrentIndex(0);
        }
        t.HotKeyCodes.fill(0);
    };
    const Case cases[] = {
        {"blank card-image folder", [](TSetDlg& t) { t.IDCheckBox->setChecked(true); t.DirectoryEdit->setText(QStringLiteral("   ")); },
         "请选择证件信息图片存储目录!!", dlg.DirectoryButton},
        {"no photo file", [](TSetDlg& t) { t.PhotoCheckBox->setChecked(true); t.RadioButton8->setChecked(true); t.PhotoDirectoryEdit->clear(); },
         "请输入照片文件路径及文件名!", dlg.PhotoDirectoryButton},
        {"no photo folder", [](TSetDlg& t) { t.PhotoCheckBox->setChecked(true); t.RadioButton9->setChecked(true); t.PhotoDirectorySNEdit->setText(QStringLiteral(" ")); },
         "请输入照片文件路径!", dlg.PhotoDirectorySNButton},
        {"field and switched-off slot", [](TSetDlg& t) {
             t.NameCbb1->setCurrentIndex(2); t.NameCbb2->setCurrentIndex(5);
             // A code is the modifier times 256 plus the key's index: CTRL+F5 is 2 * 256 + 5 =
             // 517, the same as the name row. Slot 2 is off, yet its key still counts as taken.
             t.HotKeyCodes[12] = 2 * 256 + 5;
         }, "录入按键设置重复!", nullptr},
        {"two fields", [](TSetDlg& t) {
             t.SexCbb2->setCurrentIndex(30); t.PhotoCbb2->setCurrentIndex(30);
         }, "录入按键设置重复!", nullptr},
        {"two slots", [](TSetDlg& t) { t.HotKeyCodes[11] = 300; t.HotKeyCodes[18] = 300; }, "录入按键设置重复!", nullptr},
        {"modifier with no key twice", [](TSetDlg& t) { t.NameCbb1->setCurrentIndex(1); t.SexCbb1->setCurrentIndex(1); }, nullptr, nullptr},
        {"same key, other modifiers", [](TSetDlg& t) {
             // The codes differ in the modifier part: 5 for the key alone and 3 * 256 + 5 = 773
             // with SHIFT.
             t.NameCbb2->setCurrentIndex(5); t.SexCbb1->setCurrentIndex(3); t.SexCbb2->setCurrentIndex(5);
         }, nullptr, nullptr},
    };
    dlg.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean(dlg);
        c.set(dlg);
        dialogs.requests.clear();
        // Clears the result of the case before. Without this, an earlier Accepted could look like
        // a dialog that closed although it was refused.
        dlg.setResult(0);
        dlg.OKBtnClick();
        if (c.message) {
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(dialogs.requests.value(0).caption, QStringLiteral("提示"));
            EXPECT_EQ(dlg.result(), 0);
            if (c.focus) {
                EXPECT_EQ(dlg.focusWidget(), c.focus);
            }
        } else {
            EXPECT_TRUE(dialogs.requests.isEmpty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // An accepted dialog is hidden, and the next case needs it open again for its focus
            // check.
            dlg.show();
        }
    }
    // Cancel checks nothing.
    clean(dlg);
    // The same blank folder that OK refuses in the first case, so the silence after Cancel shows
    // that the check was skipped.
    dlg.IDCheckBox->setChecked(true);
    dlg.DirectoryEdit->clear();
    dialogs.requests.clear();
    dlg.CancelBtn->click();
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(Settings, SlotHotKeysBecomeCodes)
{
    load(QStringLiteral("[1]\nKey=CTRL+F5\nName=签到\nAvailable=TRUE\n[2]\nKey=+{小}\n[3]\nKey=SHIFT++{小}\n[4]\nKey=无\n"
                        "[5]\nKey=ctrl+f5\n[6]\nKey=HYPER+A\n"));
    // CTRL is modifier 2 and F5 is item 5, so the code is 2 * 256 + 5 = 517.
    EXPECT_EQ(d().HotKeyCodes[11], 517);
    EXPECT_EQ(d().HotKeyCodes[12], 91);
    // The text is split at the first plus, and the rest, "+{小}", is the key with index 91. The
    // code is 768 + 91 = 859.
    EXPECT_EQ(d().HotKeyCodes[13], 3 * 256 + 91);
    EXPECT_EQ(d().HotKeyCodes[14], 0);
    // Names are compared with their case, so "ctrl+f5" matches neither box and the slot has no
    // key.
    EXPECT_EQ(d().HotKeyCodes[15], 0);
    EXPECT_EQ(d().HotKeyCodes[16], 23); // the unknown modifier counts as none
    EXPECT_EQ(d().CheckBox1->text(), QStringLiteral("签到"));
    // The label shows the stored text itself, not a name worked out again from the code.
    EXPECT_EQ(d().Label56->text(), QStringLiteral("CTRL+F5"));
    EXPECT_EQ(d().Label58->text(), QStringLiteral("+{小}"));
}

TEST_F(Settings, FolderAndPhotoFileChoosers)
{
    d().IDCheckBox->setChecked(true);
    d().DirectoryEdit->setText(QStringLiteral(" /old "));
    // The recording dialogs answer the next chooser from this list and note what they were asked,
    // so no real window opens.
    dialogs.paths = {QStringLiteral("/new/证件")};
    d().DirectoryButton->click();
    EXPECT_EQ(d().DirectoryEdit->text(), QStringLiteral("/new/证件"));
    EXPECT_EQ(dialogs.requests[0].kind, dialogs::RecordingDialogs::Request::Folder);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("请选择JPG图片存储目录:"));
    // The chooser starts in the folder the field held, without the blanks around it.
    EXPECT_EQ(dialogs.requests[0].start, QStringLiteral("/old"));

    struct Case { QPushButton* button; QLineEdit* edit; QString chosen; const char* message; };
    const QString longFolder = QStringLiteral("/") + QString(100, u'图'); // 201 GBK bytes
    const QString longFile = QStringLiteral("/") + QString(212, u'a') + QStringLiteral(".jpg");
    // Length counts in GBK bytes and not in characters. The accepted folder has 4 + 2 * 97 = 198
    // bytes, the refused one 201. The photo file of 107 characters is refused because it takes 3 +
    // 200 + 4 = 207 bytes. A character without a GBK code makes the path invalid.
    const Case cases[] = {
        {d().DirectoryButton, d().DirectoryEdit, QString(), nullptr},
        {d().DirectoryButton, d().DirectoryEdit, longFolder, "路径过长!"},
        {d().PhotoDirectorySNButton, d().PhotoDirectorySNEdit, QStringLiteral("/sn/") + QString(97, u'号'), nullptr},
        {d().PhotoDirectorySNButton, d().PhotoDirectorySNEdit, QStringLiteral("/sn/\U0001F600"), "路径不正确!"},
        {d().PhotoDirectoryButton, d().PhotoDirectoryEdit, QString(), nullptr},
        {d().PhotoDirectoryButton, d().PhotoDirectoryEdit, longFile, "文件名过长!"},
        {d().PhotoDirectoryButton, d().PhotoDirectoryEdit, QStringLiteral("/p/") + QString(100, u'照') + QStringLiteral(".jpg"),
         "文件名过长!"},
        {d().PhotoDirectoryButton, d().PhotoDirectoryEdit, QStringLiteral("/p/a>b.x.jpg"), "文件名不正确!"},
        {d().PhotoDirectoryButton, d().PhotoDirectoryEdit, QStringLiteral("/p.d/a.x>y.jpg"), nullptr},
    };
    d().PhotoCheckBox->setChecked(true);
    for (const Case& c : cases) {
        // The radio buttons leave just one of the two photo choosers enabled, and click() does
        // nothing on a disabled button. Both controls are therefore enabled directly.
        c.edit->setEnabled(true);
        c.button->setEnabled(true);
        c.edit->setText(QStringLiteral("/before"));
        dialogs.requests.clear();
        dialogs.paths = {c.chosen};
        c.button->click();
        // An empty choice stands for a cancelled chooser: the old text stays and no message
        // follows.
        const bool taken = !c.message && !c.chosen.isEmpty();
        EXPECT_EQ(c.edit->text(), taken ? c.chosen : QStringLiteral("/before")) << c.chosen.toStdString();
        ASSERT_FALSE(dialogs.requests.isEmpty());
        if (c.message) {
            // The first request is the chooser and the second the warning about its answer.
            ASSERT_EQ(dialogs.requests.size(), 2);
            EXPECT_EQ(dialogs.requests[1].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dialogs.requests[1].caption, QStringLiteral("警告"));
            EXPECT_EQ(dialogs.requests[1].icon, dialogs::Icon::Warning);
        } else {
            EXPECT_EQ(dialogs.requests.size(), 1);
        }
    }
    // The requests are cleared at the start of each round, so this looks at the last case, a photo
    // file that was accepted.
    EXPECT_EQ(dialogs.requests[0].kind, dialogs::RecordingDialogs::Request::SaveFile);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("保存照片文件"));
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("照片文件 (*.jpg)|*.jpg"));
}

TEST_F(Settings, EnablingRulesAndTheBuzzerTestBeep)
{
    d().IDCheckBox->setChecked(true);
    EXPECT_TRUE(d().CompressQualityEdit->isEnabled());
    d().CompressQualityTrackBar->setValue(70);
    EXPECT_EQ(d().CompressQualityEdit->text(), QStringLiteral("70%"));
    d().IDCheckBox->setChecked(false);
    EXPECT_FALSE(d().DirectoryButton->isEnabled());
    d().PhotoCheckBox->setChecked(true);
    d().RadioButton8->setChecked(true);
    EXPECT_TRUE(d().PhotoDirectoryButton->isEnabled());
    EXPECT_FALSE(d().PhotoDirectorySNButton->isEnabled());
    d().RadioButton9->setChecked(true);
    EXPECT_FALSE(d().PhotoDirectoryButton->isEnabled());
    EXPECT_TRUE(d().PhotoDirectorySNButton->isEnabled());
    d().AutoSaveRadio->setChecked(true);
    EXPECT_TRUE(d().UpDown1->isEnabled());

    // The log grows through the whole test, so later checks compare the total and not just the
    // newest beeps.
    const auto hidBeeps = [this] { return reader.signalLog().filter(QStringLiteral("HID_BeepLED")); };
    d().RadioButton3->setChecked(true); // port 1001 is open
    EXPECT_EQ(hidBeeps(), QStringList({"HID_BeepLED 1 1 100", "HID_BeepLED 1 1 100"}));
    // Leaves the buzzer choice first. Selecting a button that is already on changes nothing, so
    // the next step would test nothing.
    d().RadioButton1->setChecked(true);
    ReaderPort = 0;
    d().RadioButton3->setChecked(true);
    // Still the two beeps from before: with no port open, the choice is made without calling the
    // reader.
    EXPECT_EQ(hidBeeps().size(), 2);

    // The header names the page.
    d().RzPageControl1->setCurrentWidget(d().TabSheet2);
    EXPECT_EQ(d().Label4->text(), QStringLiteral("登录用户设置"));
}

} // namespace

namespace {

TEST_F(Settings, OlderSystemsShowFourPages)
{
    // The override must be in place before the dialog is built, since the two dialogs below differ
    // only in the version in force at their construction.
    systemlayer::overrideOsVersion(systemlayer::OsVersion{systemlayer::OsPlatform::Windows9x, 4, 10});
    TSetDlg older;
    QStringList shown;
    // Hidden pages remain in the control and in its count, so each tab has to be asked whether it
    // is visible.
    for (int i = 0; i < older.RzPageControl1->count(); ++i)
        if (older.RzPageControl1->isTabVisible(i))
            shown << older.RzPageControl1->tabText(i);
    EXPECT_EQ(shown, QStringList({"读卡设置", "录入按键设置", "登录用户设置", "其他设置"}));
    // Takes the override back for the second dialog and for later tests. The check above is an
    // EXPECT, so this line is reached even when it fails.
    systemlayer::overrideOsVersion(std::nullopt);
    TSetDlg current;
    for (int i = 0; i < current.RzPageControl1->count(); ++i)
        EXPECT_TRUE(current.RzPageControl1->isTabVisible(i));
}

} // namespace
