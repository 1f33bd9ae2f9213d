// The typing sequences: the automatic typing after a read and the custom
// hot-key sequences, step by step into the window in front.
#include "reading/Mainform.h"

#include "reading/Conversion.h"
#include "Typingsteps.h"
#include "Widthconv.h"
#include "profile.h"
#include "programfolder.h"
#include "reading/Forms.h"
#include "settings/Setdlg.h"

#include <algorithm>

namespace {

QString schemaIni() { return systemlayer::programFolder() + QStringLiteral("schema.ini"); }

// Step texts are read with a buffer size of 100, all other settings with 200.
QString readSetting(const QString& section, const QString& key, int bufferSize = 200)
{
    return profile::readString(schemaIni(), section, key, QString(), bufferSize);
}

// A negative count becomes 0 and runs no step; a count that is too large stops at MaxTypingSteps.
int boundedCount(int count) { return std::clamp(count, 0, MaxTypingSteps); }

constexpr int VkDown = 0x28;

// A custom sequence's format keys, read when a field step needs them.
class SectionFormats {
public:
    explicit SectionFormats(QString section) : section_(std::move(section)) {}

    // Reads just the keys that matter for this token and leaves the rest at their defaults, so a
    // bad number under NameFormat cannot stop a step that types the sex. YEAR, MONTH and DAY need
    // no key at all.
    FieldFormats For(const QString& token) const
    {
        FieldFormats f;
        // A value that is no number throws, and for a hot key the exception ends the run in the
        // message box of KeyboardHookMessage.
        auto read = [&](const char* key) { return DecimalValueOrThrow(readSetting(section_, QString::fromLatin1(key))); };
        if (token == QLatin1String("NAME"))
            f.NameFormat = read("NameFormat");
        else if (token == QLatin1String("SEX"))
            f.SexFormat = read("SexFormat");
        else if (token == QLatin1String("NATIONALITY"))
            f.NationalityFormat = read("NationalityFormat");
        else if (token == QLatin1String("BIRTHDAY") || token == QLatin1String("EXPIRESTART"))
            f.DateFormat = read("DateFormat");
        else if (token == QLatin1String("ADDRESS")) {
            f.AddressFormat = read("AddressFormat");
            f.NewAddress = read("NewAddress");
        } else if (token == QLatin1String("IDCODE"))
            f.CodeFormat = read("CodeFormat");
        else if (token == QLatin1String("AGENCY"))
            f.AgencyFormat = read("AgencyFormat");
        else if (token == QLatin1String("EXPIRE")) {
            f.ExpireFormat = read("ExpireFormat");
            f.DateFormat = read("DateFormat");
            f.ExpireEndFormat = read("ExpireEndFormat");
        } else if (token == QLatin1String("EXPIREEND")) {
            f.DateFormat = read("DateFormat");
            f.ExpireEndFormat = read("ExpireEndFormat");
        }
        return f;
    }

private:
    QString section_;
};

} // namespace

// The automatic typing has its own set of boxes, apart from those of HotKeyFormats. Here the text
// for a long-term end is a choice too, and -1 stands for none made.
FieldFormats TMainForm::AutoRecordFormats() const
{
    FieldFormats f;
    f.NameFormat = SetDlg->NameFormatComboBox->currentIndex();
    f.SexFormat = SetDlg->SexFormatComboBox->currentIndex();
    f.NationalityFormat = SetDlg->NationalityFormatComboBox->currentIndex();
    f.DateFormat = SetDlg->DateFormatComboBox->currentIndex();
    f.ExpireFormat = SetDlg->ExpireFormatComboBox->currentIndex();
    f.ExpireEndFormat = SetDlg->ExpireEndComboBox->currentIndex();
    f.AddressFormat = SetDlg->AddressComboBox->currentIndex();
    f.NewAddress = SetDlg->NewAddCheckBox->isChecked() ? 1 : 0;
    f.CodeFormat = SetDlg->CodeComboBox->currentIndex();
    f.AgencyFormat = SetDlg->AgencyComboBox->currentIndex();
    return f;
}

// Carries out the steps that need no card data. Only the control key uses the focused window; a
// plain key goes out as a key event. Text and field steps are the callers' business and do nothing
// here.
void TMainForm::TypeKeyStep(typing::WindowHandle focus, const StepAction& step)
{
    switch (step.kind) {
    case StepAction::Key:
        PressKey(step.code);
        typing::typist().pause(step.pauseMs);
        break;
    case StepAction::ControlKey: TypeControlKey(focus, step.code); break;
    case StepAction::Pause: typing::typist().pause(step.pauseMs); break;
    default: break;
    }
}

// Must run inside WithFocusedWindow, which supplies the focus and the fresh title by which
// PostTextToWindow chooses its delivery.
void TMainForm::TypeFieldText(typing::WindowHandle focus, const FormattedField& field)
{
    // The arrows of the list choices come in a row, without pauses.
    for (int i = 0; i < field.downPresses; ++i)
        PressKey(VkDown);
    PostTextToWindow(focus, FieldTypingBytes(field.text));
}

void TMainForm::RunAutoRecord()
{
    const QString section = QStringLiteral("AutoRecord");
    // A count that is no whole number types nothing.
    const int count = boundedCount(DecimalValue(readSetting(section, QStringLiteral("Count"))).value_or(0));
    // The steps are stored under the keys "0" up to Count minus 1. Each one looks up the focus
    // again, because a step such as a tab may have moved it. The answer of WithFocusedWindow is
    // not used: a step without a window is skipped and the next one is tried.
    for (int i = 0; i < count; ++i) {
        WithFocusedWindow([&](typing::WindowHandle focus) {
            const StepAction step = AutoRecordStep(readSetting(section, QString::number(i), 100));
            if (step.kind == StepAction::Field)
                TypeFieldText(focus, FormatCardField(step.token, AutoRecordFormats()));
            else
                TypeKeyStep(focus, step);
        });
    }
}

// Runs every enabled section stored under this hot key, in the order of the section numbers, not
// just the first match. Formats and steps are read while the run is under way, so an error in a
// later step leaves the earlier ones typed.
void TMainForm::RunCustomSequence(const QString& keyText)
{
    typing::Typist& t = typing::typist();
    // The title is needed before the first step, as the test for the held modifier below already
    // depends on it.
    ForegroundTitle = t.windowTitle(t.foregroundWindow()).trimmed();
    bool ended = false;
    for (int s = 1; s <= 8 && !ended; ++s) {
        const QString section = QString::number(s);
        // Only the exact text "FALSE" switches a section off; any other value leaves it on.
        if (readSetting(section, QStringLiteral("Available")) == QLatin1String("FALSE"))
            continue;
        if (readSetting(section, QStringLiteral("Key")) != keyText)
            continue;
        // The part before the first "+" names the modifier to release: "CTRL+F5" gives "CTRL". The
        // keypad key "+{小}" alone gives an empty name, for which ReleaseHeldModifier does nothing.
        const QString countText = readSetting(section, QStringLiteral("Count"));
        // The user's held modifier must not combine with the typed keys.
        if (!TakesPostedChars() && keyText.contains(u'+'))
            ReleaseHeldModifier(keyText.section(u'+', 0, 0));
        // Stricter than the automatic typing: a count that is no number throws instead of counting
        // as 0.
        const int count = boundedCount(DecimalValueOrThrow(countText));
        const SectionFormats formats(section);
        for (int j = 0; j < count && !ended; ++j) {
            WithFocusedWindow([&](typing::WindowHandle focus) {
                const StepAction step = CustomSequenceStep(readSetting(section, QString::number(j), 100));
                if (step.kind == StepAction::Text) {
                    // The fixed text of a sequence is turned to half-width before it becomes GBK
                    // bytes. The return leaves this step only, and the loop goes on with the next.
                    PostTextToWindow(focus, FieldTypingBytes(FullWidthToHalfWidth(step.text)));
                    return;
                }
                if (step.kind != StepAction::Field) {
                    TypeKeyStep(focus, step);
                    return;
                }
                const QString& token = step.token;
                // Steps for fields the document does not have are passed over while the rest of
                // the sequence runs on. A passport keeps EXPIRE and EXPIREEND; a driving permit
                // loses every validity field and DAY.
                const bool permit = DocumentType == 2, passport = DocumentType == 3;
                if ((permit || passport) && (token == QLatin1String("NATIONALITY") || token == QLatin1String("EXPIRESTART")))
                    return;
                if (permit && (token == QLatin1String("EXPIRE") || token == QLatin1String("EXPIREEND") || token == QLatin1String("DAY")))
                    return;
                // Read after the checks above, so a step that is passed over cannot fail on its
                // format settings.
                const FieldFormats f = formats.For(token);
                // A passport has no years to type: the whole run ends here.
                if (passport && token == QLatin1String("EXPIRE") && f.ExpireFormat == 1
                    && !Lexpire->text().contains(QStringLiteral("长期"))) {
                    // A return from the lambda ends one step only, so the flag is what stops both
                    // the step loop and the section loop. A passport showing 长期 does not get here
                    // and is typed as usual.
                    ended = true;
                    return;
                }
                TypeFieldText(focus, FormatCardField(token, f));
            });
        }
    }
}
