// Stand-ins for the libraries the main window loads by name: Ocrelle with
// all sixteen entry points (or one missing), and a hook library without
// SetHook.
#include <cstdio>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_OCRELLE
// Notes the set-up calls in the file FAKE_OCRELLE_LOG names, one a line.
static void note(const char* call)
{
    if (const char* file = std::getenv("FAKE_OCRELLE_LOG"))
        if (std::FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%s\n", call);
            std::fclose(f);
        }
}
FAKE_EXPORT int LoadIdcardLibrary()
{
    note("load");
    const char* r = std::getenv("FAKE_OCRELLE_RESULT");
    return r ? std::atoi(r) : 0;
}
FAKE_EXPORT void FreeIdcardLibrary() { note("free"); }
FAKE_EXPORT int RecogIdcardExALL() { return 0; }
FAKE_EXPORT int RecogIdcardOnlyALL() { return 0; }
FAKE_EXPORT int RecogDPALL() { return 0; }
FAKE_EXPORT int RecogNewIdcardALL() { return 0; }
FAKE_EXPORT int RecogPassPortALL() { return 0; }
FAKE_EXPORT int RecogIdcardEx() { return 0; }
FAKE_EXPORT int RecogDrivePermit() { return 0; }
FAKE_EXPORT int RecogPassPort() { return 0; }
FAKE_EXPORT int RecogNewIdcardOnly() { return 0; }
FAKE_EXPORT int RecogNewIdcard() { return 0; }
FAKE_EXPORT int GetPassPortInfo() { return 0; }
FAKE_EXPORT int GetIDInfo() { return 0; }
FAKE_EXPORT int ScanImageEx() { return 0; }
#ifndef WITHOUT_LAST_ENTRY
FAKE_EXPORT int GetButtonDownType() { return 0; }
#endif
#endif

#ifdef FAKE_HOOK_WITHOUT_ENTRY
FAKE_EXPORT int SetHookNot(void*, int) { return 0; }
#endif
