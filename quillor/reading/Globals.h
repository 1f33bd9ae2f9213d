#pragma once
// Program-wide state of the reader connection and the chosen reading modes,
// all 0 (false) at start. Those that the port-search and removal-watch
// threads share with the main thread are atomic.
#include <atomic>

// 0: reader only; any other value: reader with scanner. From [Progtype] Type.
extern int ProgramType;
// 0: no port open; 8159; 1-16 serial; 1001-1016 USB. Set by the port search when it ends.
extern std::atomic<int> ReaderPort;
// The port any reader answers on, and the first USB port.
inline constexpr int AnyPort = 8159;
inline constexpr int UsbPort = 1001;
// 1: reader signal and PC speaker; 2: reader signal only; 3: USB-HID buzzer.
extern std::atomic<int> BeepType;
// 1: look for cards always; 2: only while the main window is in front.
extern int FindCardMode;
// 1: reader with security module; 2: card-number mode.
extern std::atomic<int> SamMode;
// The reader answered the vendor find during the last port search.
extern std::atomic<bool> VendorReader;
// 2: a resident identity card was found; 1: another contactless card.
extern std::atomic<int> CardKind;
