/*
 * Loads two libraries at run time and publishes their entry points as global pointers, which are
 * null while nothing is loaded. Loading starts by freeing what was loaded before, and the globals
 * are set only once the required entries are found, so a failed load leaves them empty. Freeing
 * stops the library's own activity first, then clears the pointers, then unloads the code.
 */
#include "Libraries.h"

#include "programlibrary.h"

#include <QLibrary>

QLibrary* KeyboardHookLibrary = nullptr;
keyhook::SetHookFunction SetHook = nullptr;
keyhook::SetOwnTypingFunction SetOwnTyping = nullptr;
QLibrary* RecogLibraryHandle = nullptr;
RecogEntryPoints Recog{};

HookLoad LoadKeyboardHookLibrary(const QString& name)
{
    FreeKeyboardHookLibrary();
    auto* lib = new QLibrary;
    if (!systemlayer::loadProgramLibrary(*lib, name)) {
        delete lib;
        return HookLoad::LibraryMissing;
    }
    const auto entry = reinterpret_cast<keyhook::SetHookFunction>(lib->resolve("SetHook"));
    if (!entry) {
        lib->unload();
        delete lib;
        return HookLoad::EntryMissing;
    }
    KeyboardHookLibrary = lib;
    SetHook = entry;
    // This entry is optional: without it the load still succeeds and the pointer stays null, so
    // test it before calling.
    SetOwnTyping = reinterpret_cast<keyhook::SetOwnTypingFunction>(lib->resolve("SetOwnTyping"));
    return HookLoad::Loaded;
}

void FreeKeyboardHookLibrary()
{
    // Nothing of the hook may run or be handled once it is gone: its thread
    // ends first, then the keys it queued are dropped, then it is unloaded.
    if (SetHook)
        SetHook(nullptr, 0);
    keyhook::dropQueuedHookMessages();
    SetHook = nullptr;
    SetOwnTyping = nullptr;
    if (KeyboardHookLibrary) {
        KeyboardHookLibrary->unload();
        delete KeyboardHookLibrary;
        KeyboardHookLibrary = nullptr;
    }
}

bool BindRecogLibrary()
{
    FreeRecogLibrary();
    auto* lib = new QLibrary;
    if (!systemlayer::loadProgramLibrary(*lib, RecogLibraryName)) {
        delete lib;
        return false;
    }
    RecogEntryPoints e{};
    bool all = true;
    // Looks up one entry and casts it to the type of its slot. One miss makes all false for good,
    // while the remaining lookups still run.
    const auto bind = [&](auto& slot, const char* name) {
        const QFunctionPointer f = lib->resolve(name);
        all = all && f;
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
    };
    bind(e.LoadIdcardLibrary, "LoadIdcardLibrary");
    bind(e.FreeIdcardLibrary, "FreeIdcardLibrary");
    bind(e.RecogIdcardExALL, "RecogIdcardExALL");
    bind(e.RecogIdcardOnlyALL, "RecogIdcardOnlyALL");
    bind(e.RecogDPALL, "RecogDPALL");
    bind(e.RecogNewIdcardALL, "RecogNewIdcardALL");
    bind(e.RecogPassPortALL, "RecogPassPortALL");
    bind(e.RecogIdcardEx, "RecogIdcardEx");
    bind(e.RecogDrivePermit, "RecogDrivePermit");
    bind(e.RecogPassPort, "RecogPassPort");
    bind(e.RecogNewIdcardOnly, "RecogNewIdcardOnly");
    bind(e.RecogNewIdcard, "RecogNewIdcard");
    bind(e.GetPassPortInfo, "GetPassPortInfo");
    bind(e.GetIDInfo, "GetIDInfo");
    bind(e.ScanImageEx, "ScanImageEx");
    bind(e.GetButtonDownType, "GetButtonDownType");
    if (!all) {
        lib->unload();
        delete lib;
        return false;
    }
    RecogLibraryHandle = lib;
    // The table was filled in a local copy and is published whole, so Recog does not hold a
    // partial set.
    Recog = e;
    return true;
}

void FreeRecogLibrary()
{
    // Its scanner and engines are stopped by the library itself before its
    // code goes; without a set-up the call does nothing.
    if (RecogLibraryHandle && Recog.FreeIdcardLibrary)
        Recog.FreeIdcardLibrary();
    // Cleared before the unload, so that no pointer into the library outlives its code.
    Recog = {};
    if (RecogLibraryHandle) {
        RecogLibraryHandle->unload();
        delete RecogLibraryHandle;
        RecogLibraryHandle = nullptr;
    }
}
