#include "virtualkeys.h"

#include <X11/keysym.h>

namespace keyhook {
namespace {

struct Pair {
    KeySym sym;
    int vk;
};

constexpr Pair Named[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09}, {XK_ISO_Left_Tab, 0x09}, {XK_Clear, 0x0C}, {XK_Return, 0x0D},
    {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10}, {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12}, {XK_Alt_R, 0x12}, {XK_Meta_L, 0x12}, {XK_Meta_R, 0x12}, {XK_ISO_Level3_Shift, 0x12},
    {XK_Pause, 0x13}, {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B}, {XK_space, 0x20},
    {XK_Prior, 0x21}, {XK_Next, 0x22}, {XK_End, 0x23}, {XK_Home, 0x24},
    {XK_Left, 0x25}, {XK_Up, 0x26}, {XK_Right, 0x27}, {XK_Down, 0x28},
    {XK_Select, 0x29}, {XK_Print, 0x2C}, {XK_Insert, 0x2D}, {XK_Delete, 0x2E}, {XK_Help, 0x2F},
    {XK_Super_L, 0x5B}, {XK_Super_R, 0x5C}, {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B}, {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F}, {XK_KP_Enter, 0x0D},
    // The keypad with Num Lock off acts as the editing keys.
    {XK_KP_Insert, 0x2D}, {XK_KP_Delete, 0x2E}, {XK_KP_End, 0x23}, {XK_KP_Down, 0x28}, {XK_KP_Next, 0x22},
    {XK_KP_Left, 0x25}, {XK_KP_Begin, 0x0C}, {XK_KP_Right, 0x27}, {XK_KP_Home, 0x24}, {XK_KP_Up, 0x26},
    {XK_KP_Prior, 0x21},
    {XK_Num_Lock, 0x90}, {XK_Scroll_Lock, 0x91},
    // The punctuation keys of the US layout, shifted or not.
    {XK_semicolon, 0xBA}, {XK_colon, 0xBA}, {XK_equal, 0xBB}, {XK_plus, 0xBB}, {XK_comma, 0xBC}, {XK_less, 0xBC},
    {XK_minus, 0xBD}, {XK_underscore, 0xBD}, {XK_period, 0xBE}, {XK_greater, 0xBE}, {XK_slash, 0xBF},
    {XK_question, 0xBF}, {XK_grave, 0xC0}, {XK_asciitilde, 0xC0}, {XK_bracketleft, 0xDB}, {XK_braceleft, 0xDB},
    {XK_backslash, 0xDC}, {XK_bar, 0xDC}, {XK_bracketright, 0xDD}, {XK_braceright, 0xDD},
    {XK_apostrophe, 0xDE}, {XK_quotedbl, 0xDE},
};

bool isKeypadDigit(KeySym s) { return (s >= XK_KP_0 && s <= XK_KP_9) || s == XK_KP_Decimal || s == XK_KP_Separator; }

} // namespace

int virtualKeyFor(KeySym s)
{
    if (s >= XK_a && s <= XK_z)
        return 0x41 + int(s - XK_a);
    if (s >= XK_A && s <= XK_Z)
        return 0x41 + int(s - XK_A);
    if (s >= XK_0 && s <= XK_9)
        return 0x30 + int(s - XK_0);
    if (s >= XK_F1 && s <= XK_F24)
        return 0x70 + int(s - XK_F1);
    if (s >= XK_KP_0 && s <= XK_KP_9)
        return 0x60 + int(s - XK_KP_0);
    for (const Pair& p : Named)
        if (p.sym == s)
            return p.vk;
    return 0;
}

KeySym keysymForKey(KeySym level0, KeySym level1, bool numLock)
{
    if (numLock && isKeypadDigit(level1))
        return level1;
    return level0 != NoSymbol ? level0 : level1;
}

KeySym keysymForVirtualKey(int vk)
{
    if (vk >= 0x41 && vk <= 0x5A)
        return XK_a + KeySym(vk - 0x41);
    if (vk >= 0x30 && vk <= 0x39)
        return XK_0 + KeySym(vk - 0x30);
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + KeySym(vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + KeySym(vk - 0x60);
    // The first symbol of the table is the plain one of each key.
    for (const Pair& p : Named)
        if (p.vk == vk)
            return p.sym;
    return NoSymbol;
}

} // namespace keyhook
