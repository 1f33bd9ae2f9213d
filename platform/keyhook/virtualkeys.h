#pragma once
// X keysyms to Windows virtual-key codes, the codes the hook reports.
#include <X11/X.h>

namespace keyhook {

// The virtual-key code of a keysym, 0 for keys without one.
int virtualKeyFor(KeySym keysym);

// The keysym that stands for a key: its unshifted symbol, or on the
// numeric keypad with Num Lock on, its digit (or decimal point).
KeySym keysymForKey(KeySym level0, KeySym level1, bool numLock);

// The keysym a synthetic press of the virtual key uses (the left one of a
// pair, the unshifted symbol); NoSymbol for codes without a key.
KeySym keysymForVirtualKey(int virtualKey);

} // namespace keyhook
