#pragma once
// The settings dialog; its controls are the live settings that the card
// cycle and the typing read directly. Loading fills it from schema.ini, the
// main window's copies of the Config row and UserTable; applying writes it
// back section by section (Settingsload.cpp, Settingsapply.cpp).
#include "ui_SetDlg.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;

// The Config values the dialog shows and the main window keeps copies of.
struct ConfigCopies {
    int clearSeconds = 0;
    int saveIntervalMinutes = 0;
    bool autoSave = false;
    bool showLogin = false;
};

// Which schema.ini groups were written in full; a failed group leaves the
// program-wide values that belong to it as they were.
struct SchemaWrites {
    bool font = true, save = true, beep = true, background = true, sam = true, print = true;
    bool keys = true, customSlots = true, autoRecord = true;
    bool all() const { return font && save && beep && background && sam && print && keys && customSlots && autoRecord; }
};

class TSetDlg : public QDialog, public Ui::TSetDlg {
    Q_OBJECT
public:
    explicit TSetDlg(QWidget* parent = nullptr);

    // Codes 0-10: the key page's fields; 11-18: custom slots 1-8. A code is
    // modifier index * 256 + key index; 0 is no hot key.
    std::array<int, 19> HotKeyCodes{};

    // One hot-key row of the key page: its [Key] name and its two boxes, in
    // the order name, sex, nation, birth date, address, ID number, agency,
    // validity, validity start, validity end, photo.
    struct HotKeyRow {
        const char* key;
        QComboBox* modifier;
        QComboBox* keyBox;
    };
    std::array<HotKeyRow, 11> HotKeyRows() const;
    // A custom slot's switch and hot-key label (slot 1-8).
    QCheckBox* SlotSwitch(int slot) const;
    QLabel* SlotKeyLabel(int slot) const;
    QPushButton* SlotEditButton(int slot) const;

    void LoadSettings();
    void LoadCustomSlots();
    void SaveCustomSlots(bool* ok = nullptr);

    // The dialog's Config values, and the Config row written from them
    // (false when the update failed; nothing is reported here).
    ConfigCopies DialogConfigCopies() const;
    static bool StoreConfigRow(const ConfigCopies& values);
    // Writes every schema.ini section the dialog edits, [SAM] and [Print]
    // only when asked. The font is written only when one is chosen.
    SchemaWrites WriteSchemaSections(bool withSamAndPrint);
    // The values of the radio groups: BeepType; FindCardMode and SamMode,
    // 0 when neither button of the pair is chosen.
    int ChosenBeepType() const;
    int ChosenFindCardMode() const;
    int ChosenSamMode() const;
    // The chosen font, empty when the box holds no choice.
    QString ChosenFontName() const;

    // Handlers.
    void FormCreate();
    void FormShow();
    void RzPageControl1Change();
    void AutoSaveRadioClick();
    void HandSaveRadioClick();
    // A character typed into a number field: false when it is dropped.
    bool IntervalEditKeyPress(QChar key);
    bool CleanEditKeyPress(QChar key);
    void IntervalEditExit();
    void CleanEditExit();
    void IDCheckBoxClick();
    void DirectoryButtonClick();
    void CompressQualityTrackBarChange();
    void PhotoCheckBoxClick();
    void RadioButton8Click();
    void RadioButton9Click();
    void PhotoDirectoryButtonClick();
    void PhotoDirectorySNButtonClick();
    void RadioButton3Click();
    void AutoRecordCheckBoxClick();
    // The step lists of the automatic-typing page (Steppage.cpp).
    void LeftAutoRecordListViewDblClick();
    void LeftAutoRecordListViewSelectItem();
    void LeftAutoRecordListViewEnter();
    void RightAutoRecordListViewDblClick();
    void RightAutoRecordListViewSelectItem();
    void RightAutoRecordListViewEnter();
    void AutoAddButtonClick();
    void AutoDelButtonClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    // Any format box taking the focus (also those of the key page).
    void DateFormatComboBoxEnter();
    void SlotSwitchClick(int slot);
    // A slot's edit button: the slot shown in the sequence editor and,
    // after OK, written at once (Customslots.cpp).
    void RzBitBtnClick(int slot);
    void LoadCustomRecord(int slot);
    void SaveCustomRecord(int slot);
    // The settings exchange file (Settingsexchange.cpp).
    void ExportBtnClick();
    void ImportBtnClick();
    void OKBtnClick();
    // The close checks of OK: true when the dialog may close.
    bool FormCloseQuery();
    void LoginCheckBoxClick();
    void AddUserButtonClick();
    void DelUserButtonClick();
    void ModifyPWButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool NumberFieldKeyPress(QLineEdit* edit, QScrollBar* spin, QChar key, const QString& unitMessage);
    void ChooseFolderInto(QLineEdit* edit);
    void UpdateUserControls();
    void SetAutoRecordControlsEnabled(bool enabled);
    void ConnectStepPage();
    // The export's own apply; false when it stopped with a message.
    bool ApplyForExport();
};
