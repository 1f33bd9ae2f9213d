/*
 * Translates between virtual-key codes, the key names shown to the user and the stored hot-key
 * text. HookKeyNames is the common base: codes are looked up in it, the key box lists it after
 * "无", and HotKeyCodeOfText counts positions in that list. HotKeyText and SplitHotKeyText are the
 * two directions of the stored form, and both must keep to the same "+" rule.
 */
#include "Hookkeys.h"

#include <algorithm>

// The order is part of the hot-key codes: a row's position plus one is its key index, so F1 is 1
// and F12 is 12. Moving or inserting a row changes the codes of the rows after it. The names
// marked {小} are the numeric keypad, which has codes of its own.
const HookKeyName HookKeyNames[92] = {
    {u"F1", 0x70}, {u"F2", 0x71}, {u"F3", 0x72}, {u"F4", 0x73}, {u"F5", 0x74}, {u"F6", 0x75},
    {u"F7", 0x76}, {u"F8", 0x77}, {u"F9", 0x78}, {u"F10", 0x79}, {u"F11", 0x7A}, {u"F12", 0x7B},
    {u"0", 0x30}, {u"1", 0x31}, {u"2", 0x32}, {u"3", 0x33}, {u"4", 0x34},
    {u"5", 0x35}, {u"6", 0x36}, {u"7", 0x37}, {u"8", 0x38}, {u"9", 0x39},
    {u"A", 0x41}, {u"B", 0x42}, {u"C", 0x43}, {u"D", 0x44}, {u"E", 0x45}, {u"F", 0x46}, {u"G", 0x47},
    {u"H", 0x48}, {u"I", 0x49}, {u"J", 0x4A}, {u"K", 0x4B}, {u"L", 0x4C}, {u"M", 0x4D}, {u"N", 0x4E},
    {u"O", 0x4F}, {u"P", 0x50}, {u"Q", 0x51}, {u"R", 0x52}, {u"S", 0x53}, {u"T", 0x54}, {u"U", 0x55},
    {u"V", 0x56}, {u"W", 0x57}, {u"X", 0x58}, {u"Y", 0x59}, {u"Z", 0x5A},
    {u"`", 0xC0}, {u"-", 0xBD}, {u"=", 0xBB}, {u"\\", 0xDC},
    {u"BKSP", 0x08}, {u"SPACE", 0x20}, {u"TAB", 0x09}, {u"CAPS", 0x14}, {u"ENTER", 0x0D}, {u"ESC", 0x1B},
    {u"SCROLL", 0x91},
    {u"[", 0xDB}, {u"]", 0xDD}, {u";", 0xBA}, {u"'", 0xDE}, {u",", 0xBC}, {u".", 0xBE}, {u"/", 0xBF},
    {u"INSERT", 0x2D}, {u"HOME", 0x24}, {u"PGUP", 0x21}, {u"DELETE", 0x2E}, {u"END", 0x23}, {u"PGDN", 0x22},
    {u"U-ARR", 0x26}, {u"L-ARR", 0x25}, {u"D-ARR", 0x28}, {u"R-ARR", 0x27}, {u"NUM", 0x90},
    {u"0{小}", 0x60}, {u"1{小}", 0x61}, {u"2{小}", 0x62}, {u"3{小}", 0x63}, {u"4{小}", 0x64},
    {u"5{小}", 0x65}, {u"6{小}", 0x66}, {u"7{小}", 0x67}, {u"8{小}", 0x68}, {u"9{小}", 0x69},
    {u"/{小}", 0x6F}, {u"*{小}", 0x6A}, {u"-{小}", 0x6D}, {u"+{小}", 0x6B}, {u".{小}", 0x6E},
};

namespace {
const QString None = QStringLiteral("无");
}

QString KeyNameOfCode(int code)
{
    for (const HookKeyName& k : HookKeyNames)
        if (k.code == code)
            return QString::fromUtf16(k.name);
    return None;
}

QString ModifierNameOf(int modifier)
{
    // Zero and every number outside 1 to 3 read as no modifier.
    switch (modifier) {
    case 1: return QStringLiteral("ALT");
    case 2: return QStringLiteral("CTRL");
    case 3: return QStringLiteral("SHIFT");
    default: return None;
    }
}

QStringList ModifierBoxItems()
{
    return {None, ModifierNameOf(1), ModifierNameOf(2), ModifierNameOf(3)};
}

QStringList KeyBoxItems()
{
    QStringList items{None};
    for (const HookKeyName& k : HookKeyNames)
        items << QString::fromUtf16(k.name);
    return items;
}

QString HotKeyText(const QString& modifier, const QString& key)
{
    // The key is tested first, because a modifier without a key is no hot key.
    if (key == None)
        return None;
    if (modifier == None)
        return key;
    return modifier + u'+' + key;
}

HotKeyParts SplitHotKeyText(const QString& text)
{
    // The search starts at the second character so that the keypad key "+{小}" on its own is not
    // split. In "SHIFT++{小}" the first "+" is at 5, which leaves "SHIFT" and "+{小}".
    const qsizetype plus = text.indexOf(u'+', 1);
    if (plus < 0)
        return {false, {}, text};
    return {true, text.left(plus), text.mid(plus + 1)};
}

int HotKeyCodeOfText(const QString& text)
{
    if (text.isEmpty() || text == None)
        return 0;
    const HotKeyParts parts = SplitHotKeyText(text);
    // A name that is not found gives -1, which is raised to 0. "CTRL+F5" is modifier 2 and key 5,
    // so 2 * 256 + 5 = 517. The key list has 93 items, so a key index never reaches into the
    // modifier's part.
    const int modifier = parts.hasModifier ? std::max<int>(0, int(ModifierBoxItems().indexOf(parts.modifier))) : 0;
    const int key = std::max<int>(0, int(KeyBoxItems().indexOf(parts.key)));
    return modifier * 256 + key;
}
