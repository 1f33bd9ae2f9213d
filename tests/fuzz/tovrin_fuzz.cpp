// A Tovrin lexicon file of any bytes, opened through Pelmac as Hungarian or
// Polish (first byte), and a few words checked and suggested.
#include "fuzzinput.h"
#include "pelmac.h"

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Pelmac loads the engine from the folder of the program.
std::string programFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}

} // namespace

// Pelmac unloads the engine when a lexicon closes; libFuzzer keeps reading
// the engine's coverage counters, so it stays mapped for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!dlopen((programFolder() + "libtovrin.so").c_str(), RTLD_NOW | RTLD_NODELETE))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string folder = programFolder();
    fuzzinput::writeFile("lexicon.tov", data + 1, size - 1);
    static spell::ModulePathTexts paths;
    std::strcpy(paths.Folder, folder.c_str());
    std::strcpy(paths.File, "libtovrin.so");
    static spell::SpellRequestBlock b;
    b = {};
    b.ModulePaths = &paths;
    std::strcpy(b.LexiconDir, (fuzzinput::folder() + "/").c_str());
    std::strcpy(b.LexiconFile, "lexicon.tov");
    b.Language = data[0] % 2 ? 4 : 18;
    b.Subsets = 16;
    b.HashMemory = data[0] & 2 ? 4096 : 0;
    b.Command = spell::CmdOpen;
    if (Lxspl("", &b) == 0) {
        for (int command : {spell::CmdCheck, spell::CmdSuggest})
            for (const char* w : {"kot", "kota", "haz", "hazak", "a", "zzzz", "Kot", "KOTA", "egy-ketto", "3-ik"}) {
                b.Command = command;
                Lxspl(w, &b);
            }
        b.Command = spell::CmdClose;
        Lxspl("", &b);
    }
    return 0;
}
