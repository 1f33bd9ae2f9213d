// [Key]: the per-field hot keys and the hot-key typing formats, stored by
// the main window's two operations.
#include "Hotkeysettings.h"

#include "Setdlg.h"
#include "Settingsfile.h"
#include "reading/Forms.h"
#include "reading/Mainform.h"
#include "typing/Hookkeys.h"

#include <QComboBox>

namespace {

struct FormatRow {
    const char* key;
    QComboBox* box;
};

// The box numbers do not follow the row order: NameFormat, the fifth row, belongs to ComboBox3.
// Loading and saving both go through this table, so a changed pair stays consistent between them.
std::array<FormatRow, 8> formatRows(const TSetDlg& d)
{
    return {{
        {"DateFormat", d.ComboBox1},
        {"ExpireFormat", d.ComboBox2},
        {"SexFormat", d.ComboBox4},
        {"NationalityFormat", d.ComboBox5},
        {"NameFormat", d.ComboBox3},
        {"AddressFormat", d.ComboBox7},
        {"CodeFormat", d.ComboBox8},
        {"AgencyFormat", d.ComboBox9},
    }};
}

// The formats are written in this order, NewAddress between the address
// and the ID number.
constexpr int FormatsBeforeNewAddress = 6;

// Unlike a fallback to item 0, a text the box does not list leaves the current choice alone.
void selectText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// For a box of three items, 0 to 2 are selected, while 3 or -1 clears the choice.
void SetBoxIndex(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// The stored word for none resets both boxes of a row. Otherwise the text is split, and a key
// without a modifier still resets the modifier box, or the old modifier would stay combined with
// the new key.
void LoadHotKeyPage(TSetDlg& d, const SettingsFile& ini)
{
    for (const TSetDlg::HotKeyRow& row : d.HotKeyRows()) {
        const QString value = ini.text("Key", QString::fromLatin1(row.key));
        if (value == QStringLiteral("无")) {
            row.modifier->setCurrentIndex(0);
            row.keyBox->setCurrentIndex(0);
            continue;
        }
        const HotKeyParts parts = SplitHotKeyText(value);
        if (parts.hasModifier)
            selectText(row.modifier, parts.modifier);
        else
            row.modifier->setCurrentIndex(0);
        selectText(row.keyBox, parts.key);
    }
    const auto rows = formatRows(d);
    for (int i = 0; i < int(rows.size()); ++i) {
        // Index 6 is CodeFormat, so the check box is handled between it and AddressFormat, in the
        // same place as when saving.
        if (i == FormatsBeforeNewAddress)
            d.CheckBox9->setChecked(ini.number("Key", QStringLiteral("NewAddress")) != 0);
        SetBoxIndex(rows[std::size_t(i)].box, ini.number("Key", QString::fromLatin1(rows[std::size_t(i)].key)));
    }
}

// Writes eleven rows, eight formats and NewAddress. A failed write does not stop the ones after
// it; the result is read once at the end.
bool SaveHotKeyPage(const TSetDlg& d, SettingsFile& ini)
{
    ini.resetOk();
    for (const TSetDlg::HotKeyRow& row : d.HotKeyRows())
        ini.write("Key", QString::fromLatin1(row.key), HotKeyText(row.modifier->currentText(), row.keyBox->currentText()));
    const auto rows = formatRows(d);
    for (int i = 0; i < int(rows.size()); ++i) {
        if (i == FormatsBeforeNewAddress)
            ini.write("Key", QStringLiteral("NewAddress"), BoolToDigitText(d.CheckBox9->isChecked()));
        // A box without a choice is written as -1.
        ini.write("Key", QString::fromLatin1(rows[std::size_t(i)].key), QString::number(rows[std::size_t(i)].box->currentIndex()));
    }
    return ini.ok();
}

void TMainForm::LoadHotKeySettings()
{
    LoadHotKeyPage(*SetDlg, SettingsFile());
}

bool TMainForm::SaveHotKeySettings()
{
    SettingsFile ini;
    return SaveHotKeyPage(*SetDlg, ini);
}
