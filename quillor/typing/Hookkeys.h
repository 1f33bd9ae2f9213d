#pragma once
// The vocabulary of hot keys: the key names the hook's virtual-key codes go
// by, the modifier names, and the stored hot-key text ("无", "F5",
// "CTRL+F5", "SHIFT++{小}") shared by the settings file and every key box.
#include <QString>
#include <QStringList>

// One key name and the virtual-key code it stands for.
struct HookKeyName {
    const char16_t* name;
    int code;
};

// The 92 key names in the order of the key boxes (after their first item "无").
extern const HookKeyName HookKeyNames[92];

// The name for a virtual-key code (0x00-0xFF), "无" for codes without one.
QString KeyNameOfCode(int code);
// The name of the key the hook reports: its wParam is the code as a signed
// 8-bit value (0x90 arrives as -112); values outside -128..127 are no key.
QString HookKeyNameOf(int wParam);
// The modifier names by hook modifier: 0 "无", 1 "ALT", 2 "CTRL", 3 "SHIFT".
QString ModifierNameOf(int modifier);

// The items of a modifier box and of a key box, index 0 "无" in both.
QStringList ModifierBoxItems();
QStringList KeyBoxItems();

// A hot key as stored: "无" when the key is "无", the key alone without a
// modifier, else modifier "+" key.
QString HotKeyText(const QString& modifier, const QString& key);

// A stored hot-key text split at the first "+" after its first character.
// Without such a "+" the whole text is the key and modifier stays empty.
struct HotKeyParts {
    bool hasModifier = false;
    QString modifier;
    QString key;
};
HotKeyParts SplitHotKeyText(const QString& text);

// The hot-key code of a stored text: modifier index * 256 + key index of
// the box items above; "无", empty text and names of neither list count as 0.
int HotKeyCodeOfText(const QString& text);
