// Applying the settings dialog: the settings command of the main window and
// the writers of the dialog's state, shared with the settings export.
#include "Hotkeysettings.h"
#include "Setdlg.h"
#include "Settingsfile.h"
#include "Steptable.h"

#include "dialogs.h"
#include "narvox.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Handlerguard.h"
#include "reading/Jpegexport.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"

#include <QTimer>
#include <functional>

// The values follow the field order of ConfigCopies: clearing seconds first, then the saving
// interval. Both are int, so swapping them would compile unnoticed. toInt gives 0 for an empty
// text.
ConfigCopies TSetDlg::DialogConfigCopies() const
{
    return {CleanEdit->text().toInt(), IntervalEdit->text().toInt(), AutoSaveRadio->isChecked(), LoginCheckBox->isChecked()};
}

// Writes the four values to the database and turns any standard exception into false, so callers
// have one result to test and do the reporting themselves.
bool TSetDlg::StoreConfigRow(const ConfigCopies& v)
{
    try {
        database::Query q(TKVODB().ConnectionString);
        // There is no WHERE clause: the values go to every row of Config, which is meant to hold a
        // single one.
        q.setSql(QStringLiteral("UPDATE Config SET Clear=:clear, SInterval=:interval, Auto=:auto, ShowLogin=:login"));
        q.setParam(QStringLiteral("clear"), v.clearSeconds);
        q.setParam(QStringLiteral("interval"), v.saveIntervalMinutes);
        q.setParam(QStringLiteral("auto"), v.autoSave);
        q.setParam(QStringLiteral("login"), v.showLogin);
        // A table without its row takes no values: that is a failure too.
        return q.execSql() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Type 2 is also the answer when no button is chosen, so unlike the two modes below there is
// always a value to write.
int TSetDlg::ChosenBeepType() const
{
    if (RadioButton1->isChecked())
        return 1;
    if (RadioButton3->isChecked())
        return 3;
    return 2;
}

// 0 stands for no choice and is not a mode; callers test for it and then keep the stored value.
int TSetDlg::ChosenFindCardMode() const
{
    return RadioButton4->isChecked() ? 1 : RadioButton5->isChecked() ? 2 : 0;
}

int TSetDlg::ChosenSamMode() const
{
    return RadioButton6->isChecked() ? 1 : RadioButton7->isChecked() ? 2 : 0;
}

QString TSetDlg::ChosenFontName() const
{
    return FontTypeComBox->currentIndex() >= 0 ? FontTypeComBox->currentText() : QString();
}

// Writes only the on or off state of the slots, in sections named "1" to "8". A slot that is on
// keeps its stored steps; one that is off also has its step count set to 0. The function opens its
// own SettingsFile, so the result covers these writes alone.
void TSetDlg::SaveCustomSlots(bool* ok)
{
    SettingsFile ini;
    for (int slot = 1; slot <= 8; ++slot) {
        const QByteArray section = QByteArray::number(slot);
        if (SlotSwitch(slot)->isChecked()) {
            ini.write(section.constData(), QStringLiteral("Available"), QStringLiteral("TRUE"));
        } else {
            ini.write(section.constData(), QStringLiteral("Available"), QStringLiteral("FALSE"));
            ini.write(section.constData(), QStringLiteral("Count"), QStringLiteral("0"));
        }
    }
    if (ok)
        *ok = ini.ok();
}

// Writes the dialog group by group and notes for each whether it succeeded. A failed group does
// not stop the ones after it. The flags start as true, so [SAM] and [Print] count as written when
// they were not asked for.
SchemaWrites TSetDlg::WriteSchemaSections(bool withSamAndPrint)
{
    SettingsFile ini;
    SchemaWrites done;
    // Clearing the state first keeps one group's failure from being charged to the next, as all of
    // them share the same file object.
    const auto group = [&ini](bool& flag, const std::function<void()>& writes) {
        ini.resetOk();
        writes();
        flag = ini.ok();
    };

    // The font the user picked; with no choice the stored name stays.
    group(done.font, [&] {
        const QString font = ChosenFontName();
        if (!font.isEmpty())
            ini.write("Font", QStringLiteral("Name"), font);
    });
    // Paths and quality are written only while their option is on, so switching it off keeps the
    // last ones for later. If photos are on but neither naming choice is set, the stored
    // PhotoToJPG stays.
    group(done.save, [&] {
        if (IDCheckBox->isChecked()) {
            ini.write("Save", QStringLiteral("SaveToJPG"), QStringLiteral("1"));
            ini.write("Save", QStringLiteral("CompressQuality"), QString::number(CompressQualityTrackBar->value()));
            ini.write("Save", QStringLiteral("SaveDirectory"), TrimmedText(DirectoryEdit->text()));
        } else {
            ini.write("Save", QStringLiteral("SaveToJPG"), QStringLiteral("0"));
        }
        if (PhotoCheckBox->isChecked() && RadioButton8->isChecked()) {
            ini.write("Save", QStringLiteral("PhotoToJPG"), QStringLiteral("1"));
            ini.write("Save", QStringLiteral("PhotoSaveDirectory"), TrimmedText(PhotoDirectoryEdit->text()));
        } else if (PhotoCheckBox->isChecked() && RadioButton9->isChecked()) {
            ini.write("Save", QStringLiteral("PhotoToJPG"), QStringLiteral("2"));
            ini.write("Save", QStringLiteral("SNPhotoSaveDirectory"), TrimmedText(PhotoDirectorySNEdit->text()));
        } else if (!PhotoCheckBox->isChecked()) {
            ini.write("Save", QStringLiteral("PhotoToJPG"), QStringLiteral("0"));
        }
    });
    group(done.beep, [&] { ini.write("Beep", QStringLiteral("BeepType"), QString::number(ChosenBeepType())); });
    group(done.background, [&] {
        if (const int mode = ChosenFindCardMode())
            ini.write("BackGround", QStringLiteral("FindCard"), QString::number(mode));
    });
    if (withSamAndPrint) {
        group(done.sam, [&] {
            if (const int mode = ChosenSamMode())
                ini.write("SAM", QStringLiteral("Has"), QString::number(mode));
        });
        group(done.print, [&] {
            ini.write("Print", QStringLiteral("AutoPrint"), BoolToDigitText(AutoPrintCheckBox->isChecked()));
        });
    }
    done.keys = SaveHotKeyPage(*this, ini);
    // Uses a file object of its own, so its result comes back through the pointer instead of
    // group.
    SaveCustomSlots(&done.customSlots);

    group(done.autoRecord, [&] {
        ini.write("AutoRecord", QStringLiteral("AutoRecord"),
                  AutoRecordCheckBox->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        // Three steps give Count 3 and the keys 0, 1 and 2. Nothing here removes keys left by a
        // longer list, so Count tells how many of them are valid.
        ini.write("AutoRecord", QStringLiteral("Count"), QString::number(RightAutoRecordListView->count()));
        for (int i = 0; i < RightAutoRecordListView->count(); ++i) {
            // The page lists only captions of the step table.
            const auto token = TokenOfPageCaption(RightAutoRecordListView->item(i)->text());
            ini.write("AutoRecord", QString::number(i), token.value_or(RightAutoRecordListView->item(i)->text()));
        }
        const std::pair<const char*, QComboBox*> formats[] = {
            {"DateFormat", DateFormatComboBox},   {"ExpireFormat", ExpireFormatComboBox},
            {"SexFormat", SexFormatComboBox},     {"NationalityFormat", NationalityFormatComboBox},
            {"NameFormat", NameFormatComboBox},   {"ExpireEndFormat", ExpireEndComboBox},
            {"AddressFormat", AddressComboBox},
        };
        // The index is stored, not the text, so reordering the items of a format box would change
        // what existing files mean.
        for (const auto& [key, box] : formats)
            ini.write("AutoRecord", QString::fromLatin1(key), QString::number(box->currentIndex()));
        ini.write("AutoRecord", QStringLiteral("NewAddress"), BoolToDigitText(NewAddCheckBox->isChecked()));
        ini.write("AutoRecord", QStringLiteral("CodeFormat"), QString::number(CodeComboBox->currentIndex()));
        ini.write("AutoRecord", QStringLiteral("AgencyFormat"), QString::number(AgencyComboBox->currentIndex()));
    });
    return done;
}

// Stops card reading, shows the dialog and starts reading again, whichever way it was closed. exec
// runs an event loop of its own, so timers left running would go on firing while the controls they
// read from are being edited.
void TMainForm::SetButtonClick()
{
    RunGuarded(this, [this] {
        PauseState = 2;
        ReadTimer->stop();
        ClearTimer->stop();
        ReadAddTimer->stop();
        StopCardWatcher();
        // The watcher's completion restarts finding and the clearing.
        ClearTimer->stop();
        FindCardTimer->stop();

        // Loading before showing makes the dialog start from the stored values.
        SetDlg->LoadSettings();
        if (SetDlg->exec() == QDialog::Accepted) {
            ApplySettingsDialog();
        } else {
            // The controls are the live settings, so cancelled edits have to be overwritten with
            // the stored values, or the card cycle would use them.
            SetDlg->LoadSettings();
        }

        // Back in card-reading mode, also after a scan.
        DocumentType = 0;
        ReadIdButton->setChecked(true);
        FindCardTimer->start();
        ResumeCardFinding();
        ClearCardDisplay();
    });
}

// Applies in two stages: first the database row, then schema.ini. If the row fails, nothing else
// is written or changed. After that each program-wide value follows only if its own group was
// written.
void TMainForm::ApplySettingsDialog()
{
    const ConfigCopies values = SetDlg->DialogConfigCopies();
    // The copies change only with the row, so the program never runs with
    // values the database does not hold.
    if (!TSetDlg::StoreConfigRow(values)) {
        dialogs::message(this, QStringLiteral("设置保存到数据库失败!"), QStringLiteral("错误"), dialogs::Icon::Error);
        return;
    }
    AutoSave = values.autoSave;
    ShowLoginFlag = values.showLogin;
    SaveButton->hide();
    if (!AutoSave) {
        SaveButton->show();
        // Manual saving must not be joined by a pending automatic one. With automatic saving on,
        // the timer is left as it is.
        AutoSaveTimer->stop();
    }
    SaveIntervalMinutes = values.saveIntervalMinutes;
    ClearSeconds = values.clearSeconds;

    const QString font = SetDlg->ChosenFontName();
    const SchemaWrites done = SetDlg->WriteSchemaSections(true);
    if (done.font && !font.isEmpty()) {
        CardFontName = font;
        SetCardFontName(font);
    }
    if (done.beep) {
        BeepType = SetDlg->ChosenBeepType();
        // Types 1 and 2 are passed on as 0 and 1; for type 3 the call is left out.
        if (BeepType != 3)
            Varnel_SetNewVersion(BeepType == 1 ? 0 : 1);
    }
    // Both conditions matter: the group also counts as written when no mode was chosen, and 0 must
    // not replace the current mode.
    if (done.background && SetDlg->ChosenFindCardMode() != 0)
        FindCardMode = SetDlg->ChosenFindCardMode();
    if (done.sam && SetDlg->ChosenSamMode() != 0)
        SamMode = SetDlg->ChosenSamMode();
    // One message covers any number of failed groups. What the other groups wrote and set stays in
    // force.
    if (!done.all())
        dialogs::message(this, QStringLiteral("设置文件写入失败!"), QStringLiteral("错误"), dialogs::Icon::Error);
}
