#pragma once
// The libraries the main program loads by name: the keyboard hook and the
// document recognition library Ocrelle with its sixteen entry points.
#include "keyhook.h"

#include <QFunctionPointer>

class QLibrary;

// The keyboard-hook library and its SetHook entry, set while the hook is
// installed.
extern QLibrary* KeyboardHookLibrary;
extern keyhook::SetHookFunction SetHook;
extern keyhook::SetOwnTypingFunction SetOwnTyping;

enum class HookLoad { Loaded, LibraryMissing, EntryMissing };
// Loads the named hook library (keyboardhook2000 or keyboardhook98) and looks
// up SetHook. On a missing entry the library is freed again.
HookLoad LoadKeyboardHookLibrary(const QString& name);
// Removes the hook, drops the hook messages still queued and unloads the
// library, in that order. Call it on the main thread.
void FreeKeyboardHookLibrary();

// Ocrelle's entry points, in the order they are looked up. Only the four
// typed ones are called by the program.
struct RecogEntryPoints {
    int (*LoadIdcardLibrary)();
    QFunctionPointer FreeIdcardLibrary;
    int (*RecogIdcardExALL)(const char* imagePath, char* out, char writeResult, int reserved, int fieldMask,
                            const char* headPath, short scanProfile);
    QFunctionPointer RecogIdcardOnlyALL;
    int (*RecogDPALL)(const char* imagePath, char* out, char writeResult, int fieldMask, const char* headPath);
    QFunctionPointer RecogNewIdcardALL;
    int (*RecogPassPortALL)(const char* imagePath, char* out, char writeResult, int fieldMask, const char* headPath);
    QFunctionPointer RecogIdcardEx;
    QFunctionPointer RecogDrivePermit;
    QFunctionPointer RecogPassPort;
    QFunctionPointer RecogNewIdcardOnly;
    QFunctionPointer RecogNewIdcard;
    QFunctionPointer GetPassPortInfo;
    QFunctionPointer GetIDInfo;
    QFunctionPointer ScanImageEx;
    QFunctionPointer GetButtonDownType;
};

// The recognition text block the scan command passes and reads: nine
// NUL-terminated GBK texts at fixed offsets.
inline constexpr int RecogTextBlockSize = 520;
struct RecogTextSlot {
    int offset;
    int size;
};
inline constexpr RecogTextSlot RecogName{0, 40}, RecogSex{40, 10}, RecogNation{50, 20}, RecogBirth{70, 50},
    RecogAddress{120, 200}, RecogIssueDate{320, 50}, RecogValidity{370, 10}, RecogNumber{380, 40}, RecogDocCode{420, 100};
// Every field group of the recognition.
inline constexpr int RecogAllFields = 63;

// Loaded Ocrelle, or none; the entry points are all set or all unset.
extern QLibrary* RecogLibraryHandle;
extern RecogEntryPoints Recog;

inline constexpr const char* RecogLibraryName = "ocrelle";

// Loads Ocrelle and binds all sixteen entry points; false (and nothing kept)
// when the library or any entry point is missing.
bool BindRecogLibrary();
// Lets Ocrelle release what its set-up took (FreeIdcardLibrary), then
// unloads it. No call into it may still be running.
void FreeRecogLibrary();
