// The custom slots' edit buttons: a slot's section moved into the sequence
// editor and, after OK, written back at once.
#include "Custinputform.h"
#include "Hotkeysettings.h"
#include "Recordform.h"
#include "Setdlg.h"
#include "Settingsfile.h"
#include "Steplists.h"
#include "Steptable.h"

#include "reading/Forms.h"
#include "typing/Hookkeys.h"

namespace {

// Step lines are read into a smaller buffer than other values.
constexpr int StepBufferSize = 100;

// The stored key paired with its combo box, so loading and saving walk one table and cannot
// disagree on which box a key belongs to.
struct SlotFormat {
    const char* key;
    QComboBox* box;
};

// The formats in the order the section holds them, NewAddress after the
// first seven.
std::array<SlotFormat, 9> slotFormats(const TRecordForm& r)
{
    return {{
        {"DateFormat", r.DateFormatComboBox},
        {"ExpireFormat", r.ExpireFormatComboBox},
        {"SexFormat", r.SexFormatComboBox},
        {"NationalityFormat", r.NationalityFormatComboBox},
        {"NameFormat", r.NameFormatComboBox},
        {"ExpireEndFormat", r.ExpireEndComboBox},
        {"AddressFormat", r.AddressComboBox},
        {"CodeFormat", r.CodeComboBox},
        {"AgencyFormat", r.AgencyComboBox},
    }};
}
// NewAddress belongs to a check box and so has no row in the table. The save loop writes it just
// before index 7, CodeFormat, which puts it right after AddressFormat.
constexpr int FormatsBeforeNewAddress = 7;

// A name the box does not list falls back to item 0, so a slot never keeps the choice of the slot
// edited before it.
void selectName(QComboBox* box, const QString& name)
{
    const int i = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

// The editor is filled before it opens, and SequenceNumber lets its clash check pass over this
// slot's own code: slot 3 owns HotKeyCodes[13]. Cancel returns before anything is written to the
// section.
void TSetDlg::RzBitBtnClick(int slot)
{
    LoadCustomRecord(slot);
    RecordForm->SequenceNumber = slot;
    if (RecordForm->exec() != QDialog::Accepted)
        return;
    HotKeyCodes[std::size_t(10 + slot)] = RecordForm->HotKeyCode();
    SaveCustomRecord(slot);
}

// One RecordForm serves every slot, so each control is set here, even when the section lacks the
// value.
void TSetDlg::LoadCustomRecord(int slot)
{
    const SettingsFile ini;
    const QByteArray section = QByteArray::number(slot);
    TRecordForm& r = *RecordForm;
    r.CNameEdit->setText(ini.text(section.constData(), QStringLiteral("Name")));
    for (const SlotFormat& f : slotFormats(r))
        SetBoxIndex(f.box, ini.number(section.constData(), QString::fromLatin1(f.key)));
    const QString newAddress = ini.text(section.constData(), QStringLiteral("NewAddress"));
    r.NewAddCheckBox->setChecked(!newAddress.isEmpty() && newAddress != QLatin1String("0"));

    const QString key = ini.text(section.constData(), QStringLiteral("Key"));
    // An empty key and the stored word for none both put the two boxes at item 0, which gives code
    // 0.
    if (key.isEmpty() || key == QStringLiteral("无")) {
        r.NameCbb1->setCurrentIndex(0);
        r.NameCbb2->setCurrentIndex(0);
    } else {
        const HotKeyParts parts = SplitHotKeyText(key);
        if (parts.hasModifier)
            selectName(r.NameCbb1, parts.modifier);
        else
            r.NameCbb1->setCurrentIndex(0);
        selectName(r.NameCbb2, parts.key);
    }
    // Taken from the boxes, so it has to follow their selection above.
    HotKeyCodes[std::size_t(10 + slot)] = r.HotKeyCode();

    r.RightAutoRecordListView->clear();
    // Caps a stored count at MaxTypingSteps; zero or a negative count leaves the list empty.
    const int count = std::min(ini.number(section.constData(), QStringLiteral("Count")), MaxTypingSteps);
    for (int i = 0; i < count; ++i) {
        // The kind of a step is not stored. A line that is a known token becomes a standard step
        // under its caption, and any other line is taken as custom text.
        const QString step = ini.text(section.constData(), QString::number(i), StepBufferSize);
        if (const auto caption = EditorCaptionOfToken(step))
            AppendStep(r.RightAutoRecordListView, *caption, StandardStep);
        else
            AppendStep(r.RightAutoRecordListView, step, CustomStep);
    }
}

void TSetDlg::SaveCustomRecord(int slot)
{
    SettingsFile ini;
    const QByteArray section = QByteArray::number(slot);
    const TRecordForm& r = *RecordForm;
    // Points into section, which must stay alive and unchanged until the last write.
    const char* s = section.constData();
    const QListWidget* steps = r.RightAutoRecordListView;

    // Load stops at Count, so numbered lines left over from a longer sequence are not read again.
    ini.write(s, QStringLiteral("Count"), QString::number(steps->count()));
    const QString typedName = r.CNameEdit->text();
    // An empty name or a plain 0 is replaced by the word for none, in the file as well as on the
    // slot's switch.
    const QString name = typedName.isEmpty() || typedName == QLatin1String("0") ? QStringLiteral("无") : typedName;
    ini.write(s, QStringLiteral("Name"), name);
    const QString key = HotKeyText(r.NameCbb1->currentText(), r.NameCbb2->currentText());
    ini.write(s, QStringLiteral("Key"), key);
    SlotSwitch(slot)->setText(name);
    SlotKeyLabel(slot)->setText(key);

    for (int i = 0; i < steps->count(); ++i) {
        // The reverse of the load: a caption with a token is stored as the token, anything else as
        // it stands.
        const QString caption = steps->item(i)->text();
        ini.write(s, QString::number(i), TokenOfEditorCaption(caption).value_or(caption));
    }
    const auto formats = slotFormats(r);
    for (int i = 0; i < int(formats.size()); ++i) {
        if (i == FormatsBeforeNewAddress)
            ini.write(s, QStringLiteral("NewAddress"), BoolToDigitText(r.NewAddCheckBox->isChecked()));
        ini.write(s, QString::fromLatin1(formats[i].key), QString::number(formats[i].box->currentIndex()));
    }
}
