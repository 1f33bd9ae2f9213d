// The keyboard hook's messages: a key pressed in any application types the
// field of its hot key, pastes the photo, or runs the custom sequences.
#include "reading/Mainform.h"

#include "Hookkeys.h"
#include "reading/Apptitle.h"
#include "reading/Conversion.h"
#include "reading/Forms.h"
#include "settings/Setdlg.h"
#include "dialogs.h"
#include "keyhook.h"
#include "osversion.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

namespace {

// The boxes are held as pointers to members, so the table needs no dialog to exist; HandleHookKey
// applies them to SetDlg at each key press and so sees the choices as they stand then.
struct HotKeyField {
    const char* token;
    QComboBox* Ui::TSetDlg::*modifier;
    QComboBox* Ui::TSetDlg::*key;
};

// In the order the keys are tried.
const HotKeyField HotKeyFields[] = {
    {"NAME", &Ui::TSetDlg::NameCbb1, &Ui::TSetDlg::NameCbb2},
    {"SEX", &Ui::TSetDlg::SexCbb1, &Ui::TSetDlg::SexCbb2},
    {"NATIONALITY", &Ui::TSetDlg::NationalityCbb1, &Ui::TSetDlg::NationalityCbb2},
    {"BIRTHDAY", &Ui::TSetDlg::BirthdayCbb1, &Ui::TSetDlg::BirthdayCbb2},
    {"ADDRESS", &Ui::TSetDlg::AddressCbb1, &Ui::TSetDlg::AddressCbb2},
    {"IDCODE", &Ui::TSetDlg::CodeCbb1, &Ui::TSetDlg::CodeCbb2},
    {"AGENCY", &Ui::TSetDlg::AgencyCbb1, &Ui::TSetDlg::AgencyCbb2},
    {"EXPIRE", &Ui::TSetDlg::ExpireCbb1, &Ui::TSetDlg::ExpireCbb2},
    {"EXPIRESTART", &Ui::TSetDlg::ExpirebeginCbb1, &Ui::TSetDlg::ExpirebeginCbb2},
    {"EXPIREEND", &Ui::TSetDlg::ExpireendCbb1, &Ui::TSetDlg::ExpireendCbb2},
};

constexpr int VkDown = 0x28;

} // namespace

// Undoes the signed 8-bit form of the code before the table lookup: -64 becomes 192, which is 0xC0
// and the key "`", while 112 stays 0x70 and gives "F1".
QString HookKeyNameOf(int wParam)
{
    // Codes from 0x80 arrive as the code minus 256; anything else is no key.
    if (wParam < -128 || wParam > 127)
        return QStringLiteral("无");
    return KeyNameOfCode(wParam < 0 ? wParam + 256 : wParam);
}

// Reads the hot-key page of SetDlg afresh for each field typed, so a changed choice counts at the
// next key press. SetDlg must exist, which HandleHookKey checks first. A box with nothing selected
// gives -1.
FieldFormats TMainForm::HotKeyFormats() const
{
    FieldFormats f;
    f.NameFormat = SetDlg->ComboBox3->currentIndex();
    f.SexFormat = SetDlg->ComboBox4->currentIndex();
    f.NationalityFormat = SetDlg->ComboBox5->currentIndex();
    f.DateFormat = SetDlg->ComboBox1->currentIndex();
    f.ExpireFormat = SetDlg->ComboBox2->currentIndex();
    f.ExpireEndFormat = 0; // the page has no choice: a long-term end is typed as 长期
    f.AddressFormat = SetDlg->ComboBox7->currentIndex();
    f.NewAddress = SetDlg->CheckBox9->isChecked() ? 1 : 0;
    f.CodeFormat = SetDlg->ComboBox8->currentIndex();
    f.AgencyFormat = SetDlg->ComboBox9->currentIndex();
    return f;
}

// The cast relies on HookKeyMessage being used for HookKeyEvent alone. True marks the event as
// handled; everything else goes on to QWidget, which needs it for painting, input and layout.
bool TMainForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(keyhook::HookKeyMessage)) {
        const auto* key = static_cast<keyhook::HookKeyEvent*>(e);
        KeyboardHookMessage(key->wParam(), key->lParam());
        return true;
    }
    return QWidget::event(e);
}

// Exceptions end here as a message box, because Qt does not support throwing out of an event
// handler. What was typed before the exception stays in the other application.
void TMainForm::KeyboardHookMessage(int wParam, int lParam)
{
    try {
        HandleHookKey(wParam, lParam);
    } catch (const ConversionError& error) {
        dialogs::message(this, error.Message(), ApplicationTitle(), dialogs::Icon::None);
    } catch (const std::exception& error) {
        dialogs::message(this, QString::fromUtf8(error.what()), ApplicationTitle(), dialogs::Icon::None);
    }
}

// Tries the field keys first, then the photo key, then the custom sequences. A field match ends
// the search, but a photo match does not, so the same key can paste the photo and then run a
// sequence. Without a name on display no key does anything.
void TMainForm::HandleHookKey(int wParam, int lParam)
{
    if (Lname->text().isEmpty() || !SetDlg)
        return;
    const QString key = HookKeyNameOf(wParam);
    const QString modifier = ModifierNameOf(lParam);
    // A key named "无" has to stop here, since it would otherwise equal the text of every key box
    // left at "无". ALT+TAB is left to the switching of windows.
    if (key == QStringLiteral("无") || (key == QLatin1String("TAB") && modifier == QLatin1String("ALT")))
        return;
    for (const HotKeyField& field : HotKeyFields) {
        // Key and modifier must both agree, so F5 alone does not fire a field set to CTRL+F5. When
        // two fields share a hot key, the earlier one in HotKeyFields wins.
        if ((SetDlg->*field.key)->currentText() == key && (SetDlg->*field.modifier)->currentText() == modifier) {
            TypeHotKeyField(QString::fromLatin1(field.token));
            return;
        }
    }
    if (SetDlg->PhotoCbb2->currentText() == key && SetDlg->PhotoCbb1->currentText() == modifier) {
        // The photo takes the place of whatever the user had on the clipboard, which is not put
        // back afterwards. It has to be there before Ctrl+V is sent.
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setImage(ShownPhoto);
        PasteFromClipboard();
    }
    if (systemlayer::osVersion().platform == systemlayer::OsPlatform::Windows9x)
        return;
    // The modifier and key are joined in the form the sequences store, so CTRL and F5 are looked
    // up as "CTRL+F5".
    RunCustomSequence(HotKeyText(modifier, key));
}

// Types one field of the shown card. Fields that the document type does not have are left out
// before any key is sent.
void TMainForm::TypeHotKeyField(const QString& token)
{
    const FieldFormats f = HotKeyFormats();
    const bool permit = DocumentType == 2, passport = DocumentType == 3;
    const bool validity = token == QLatin1String("EXPIRE") || token == QLatin1String("EXPIRESTART")
                          || token == QLatin1String("EXPIREEND");
    if ((permit || passport) && token == QLatin1String("NATIONALITY"))
        return;
    if (permit && validity)
        return;
    FormattedField field;
    if (passport && validity) {
        // The passport's one date, or nothing for the years choice.
        if (f.ExpireFormat != 0)
            return;
        // All three validity tokens give this same date for a passport: the first ten characters,
        // the length of yyyy.mm.dd, in the chosen date format.
        field.text = FormatLabelDate(Lexpire->text().left(10), f.DateFormat);
    } else if (token == QLatin1String("EXPIRESTART") || token == QLatin1String("EXPIREEND")) {
        // With any other validity choice, such as -1 for none, the field stays empty and no
        // characters follow.
        if (f.ExpireFormat == 0 || f.ExpireFormat == 1)
            field = FormatCardField(token, f);
    } else {
        field = FormatCardField(token, f);
    }
    // The arrows go out before the text, as they move the selection in a list of the other
    // application.
    for (int i = 0; i < field.downPresses; ++i)
        PressKey(VkDown);
    TypeIntoForegroundWindow(FieldTypingBytes(field.text));
}
