// Loading the settings dialog from schema.ini, the main window's Config
// copies and UserTable; it also sets the reading modes the program runs with.
#include "Hotkeysettings.h"
#include "Setdlg.h"
#include "Settingsfile.h"
#include "Steptable.h"
#include "Users.h"

#include "dialogs.h"
#include "narvox.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Mainform.h"
#include "typing/Hookkeys.h"

#include <QFontDatabase>

namespace {

// Steps of [AutoRecord] are read into a smaller buffer than other values.
constexpr int StepBufferSize = 100;

// Without a main window the defaults of ConfigCopies apply. The values are positional, seconds
// before minutes, so their order must follow the members of ConfigCopies.
ConfigCopies mainWindowCopies()
{
    if (!MainForm)
        return {};
    return {MainForm->ClearSeconds, MainForm->SaveIntervalMinutes, MainForm->AutoSave, MainForm->ShowLoginFlag};
}

// The installed font families with "Default" first, sorted without regard to case.
QStringList screenFonts()
{
    QStringList fonts = QFontDatabase::families();
    fonts << QStringLiteral("Default");
    // Sorting comes last, so "Default" takes its alphabetical place among the families.
    fonts.removeDuplicates();
    std::sort(fonts.begin(), fonts.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return fonts;
}

} // namespace

// Fills the controls from schema.ini, the main window's copies and the user table, and sets the
// mode globals along the way. It also runs after an import, so lists are cleared before they are
// filled again.
void TSetDlg::LoadSettings()
{
    const SettingsFile ini;
    const ConfigCopies config = mainWindowCopies();

    // Saving mode, interval and display time.
    HandSaveRadio->setChecked(true);
    // setChecked() emits no clicked() signal, so the handler is called by hand. Manual saving is
    // set up first, and automatic saving then replaces it when configured.
    HandSaveRadioClick();
    if (config.autoSave) {
        AutoSaveRadio->setChecked(true);
        AutoSaveRadioClick();
    }
    IntervalEdit->setText(QString::number(config.saveIntervalMinutes));
    CleanEdit->setText(QString::number(config.clearSeconds));
    for (auto [spin, value] : {std::pair{UpDown1, config.saveIntervalMinutes}, std::pair{UpDown2, config.clearSeconds}}) {
        // Keeps setValue() from emitting valueChanged() while the dialog is being filled. The
        // block ends with each pass of the loop.
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
    RzPageControl1->setCurrentWidget(TabSheet1);

    // Font: an exact match, else 宋体: chosen when installed, else only shown
    // in the box without a choice.
    const QString fallbackFont = QStringLiteral("宋体");
    const QString font = ini.text("Font", QStringLiteral("Name"));
    FontTypeComBox->clear();
    FontTypeComBox->addItems(screenFonts());
    FontTypeComBox->setPlaceholderText(fallbackFont);
    int fontIndex = FontTypeComBox->findText(font, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (fontIndex < 0)
        fontIndex = FontTypeComBox->findText(fallbackFont, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When neither font is installed the index is -1, which clears the choice and lets the
    // placeholder text show.
    FontTypeComBox->setCurrentIndex(fontIndex);

    const QString beep = ini.text("Beep", QStringLiteral("BeepType"));
    if (beep == QLatin1String("2")) {
        RadioButton2->setChecked(true);
        BeepType = 2;
        Varnel_SetNewVersion(1);
    } else if (beep == QLatin1String("3")) {
        RadioButton3->setChecked(true);
        BeepType = 3;
    } else {
        // Empty or unknown values end up here, so type 1 is the default.
        RadioButton1->setChecked(true);
        BeepType = 1;
        Varnel_SetNewVersion(0);
    }

    // Unlike the beep, a value other than "1" or "2" leaves both the buttons and FindCardMode as
    // they were. The SAM setting below works the same way.
    const QString findCard = ini.text("BackGround", QStringLiteral("FindCard"));
    if (findCard == QLatin1String("1")) {
        RadioButton4->setChecked(true);
        FindCardMode = 1;
    } else if (findCard == QLatin1String("2")) {
        RadioButton5->setChecked(true);
        FindCardMode = 2;
    }

    const QString sam = ini.text("SAM", QStringLiteral("Has"));
    if (sam == QLatin1String("1")) {
        RadioButton6->setChecked(true);
        SamMode = 1;
    } else if (sam == QLatin1String("2")) {
        RadioButton7->setChecked(true);
        SamMode = 2;
    }

    AutoPrintCheckBox->setChecked(ini.text("Print", QStringLiteral("AutoPrint")) == QLatin1String("1"));

    if (ini.text("Save", QStringLiteral("SaveToJPG")) == QLatin1String("1")) {
        IDCheckBox->setChecked(true);
        IDCheckBoxClick();
        DirectoryEdit->setText(ini.text("Save", QStringLiteral("SaveDirectory")));
        // The same key is read twice, as a number for the slider and as text for the label: "80"
        // gives position 80 and "80%".
        CompressQualityTrackBar->setValue(ini.number("Save", QStringLiteral("CompressQuality")));
        CompressQualityEdit->setText(ini.text("Save", QStringLiteral("CompressQuality")) + u'%');
    } else {
        IDCheckBox->setChecked(false);
        IDCheckBoxClick();
    }

    const QString photo = ini.text("Save", QStringLiteral("PhotoToJPG"));
    // "1" and "2" both tick the box and differ in the button chosen. Only "1" enables the photo
    // folder controls here.
    if (photo == QLatin1String("1")) {
        PhotoCheckBox->setChecked(true);
        RadioButton8->setChecked(true);
        PhotoDirectoryButton->setEnabled(true);
        PhotoDirectoryEdit->setEnabled(true);
    } else if (photo == QLatin1String("2")) {
        PhotoCheckBox->setChecked(true);
        RadioButton9->setChecked(true);
    } else {
        PhotoCheckBox->setChecked(false);
    }
    PhotoDirectoryEdit->setText(ini.text("Save", QStringLiteral("PhotoSaveDirectory")));
    PhotoDirectorySNEdit->setText(ini.text("Save", QStringLiteral("SNPhotoSaveDirectory")));

    LoadCustomSlots();
    LoadHotKeyPage(*this, ini);

    const std::pair<const char*, QComboBox*> formats[] = {
        {"DateFormat", DateFormatComboBox},   {"ExpireFormat", ExpireFormatComboBox},
        {"SexFormat", SexFormatComboBox},     {"NationalityFormat", NationalityFormatComboBox},
        {"NameFormat", NameFormatComboBox},   {"ExpireEndFormat", ExpireEndComboBox},
        {"AddressFormat", AddressComboBox},
    };
    // The stored number is the position in the box, so reordering a box's entries would change the
    // meaning of existing files. A missing key gives 0.
    for (const auto& [key, box] : formats)
        SetBoxIndex(box, ini.number("AutoRecord", QString::fromLatin1(key)));
    NewAddCheckBox->setChecked(ini.number("AutoRecord", QStringLiteral("NewAddress")) != 0);
    SetBoxIndex(CodeComboBox, ini.number("AutoRecord", QStringLiteral("CodeFormat")));
    SetBoxIndex(AgencyComboBox, ini.number("AutoRecord", QStringLiteral("AgencyFormat")));

    // This flag is stored as a word and accepted in any case, while the check boxes above compare
    // with "1".
    const bool autoRecord = ini.text("AutoRecord", QStringLiteral("AutoRecord")).toUpper() == QLatin1String("TRUE");
    AutoRecordCheckBox->setChecked(autoRecord);
    SetAutoRecordControlsEnabled(autoRecord);

    RightAutoRecordListView->clear();
    const int count = ini.number("AutoRecord", QStringLiteral("Count"));
    QString caption;
    // A missing, zero or negative count gives an empty list, and a large one stops at
    // MaxTypingSteps. With a known step A, an unknown value and a known step B, the list becomes
    // A, A, B. An unknown first value adds an empty entry.
    for (int i = 0; i < std::min(count, MaxTypingSteps); ++i) {
        // A value that is no step repeats the caption before it.
        if (const auto known = PageCaptionOfToken(ini.text("AutoRecord", QString::number(i), StepBufferSize)))
            caption = *known;
        RightAutoRecordListView->addItem(caption);
    }

    QStringList names;
    try {
        // The names are fetched before the list is cleared, so a failure keeps the entries shown
        // so far. It also skips the login box and UpdateUserControls.
        names = users::UserNames();
    } catch (const std::exception&) {
        dialogs::message(this, QStringLiteral("用户数据库打开错误!"), QStringLiteral("错误"), dialogs::Icon::Error);
        return;
    }
    UserListView->clear();
    for (const QString& name : names)
        UserListView->addItem(name);

    LoginCheckBox->setChecked(config.showLogin);
    // Comes last, when the user list and the login box hold their new state.
    UpdateUserControls();
}

// The slots are the sections "1" to "8" of schema.ini. The first loop fills the controls and
// collects the key texts, and the second turns those into hot key codes.
void TSetDlg::LoadCustomSlots()
{
    const SettingsFile ini;
    QStringList keys;
    for (int slot = 1; slot <= 8; ++slot) {
        const QByteArray section = QByteArray::number(slot);
        // Compared exactly, so "true" in lower case leaves the slot off.
        SlotSwitch(slot)->setChecked(ini.text(section.constData(), QStringLiteral("Available")) == QLatin1String("TRUE"));
        const QString name = ini.text(section.constData(), QStringLiteral("Name"));
        SlotSwitch(slot)->setText(name.isEmpty() ? QStringLiteral("无") : name);
        const QString key = ini.text(section.constData(), QStringLiteral("Key"));
        SlotKeyLabel(slot)->setText(key.isEmpty() ? QStringLiteral("无") : key);
        // Collects the raw text and not the label's: for a slot without a key, HotKeyCodeOfText
        // gets an empty string instead of "无".
        keys << key;
    }
    // Slots 1 to 8 take entries 11 to 18 of HotKeyCodes, while keys counts from 0: slot 3 puts
    // keys[2] into entry 13.
    for (int slot = 1; slot <= 8; ++slot)
        HotKeyCodes[std::size_t(10 + slot)] = HotKeyCodeOfText(keys[slot - 1]);
}
