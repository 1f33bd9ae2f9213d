#pragma once
// The key page of the settings dialog and its stored form, schema.ini [Key]:
// eleven hot-key rows and the formats of the hot-key typing.
class QComboBox;
class SettingsFile;
class TSetDlg;

// Sets the page from [Key]; names its boxes do not list leave them as they were.
void LoadHotKeyPage(TSetDlg& dialog, const SettingsFile& ini);
// Writes the twenty keys of [Key]; false when a write failed.
bool SaveHotKeyPage(const TSetDlg& dialog, SettingsFile& ini);

// Selects the item; an index outside the list leaves no choice.
void SetBoxIndex(QComboBox* box, int index);
