// A Pelmac lexicon file of any bytes is opened and a few words are checked.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzzinput.h"
#include "pelmac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzinput::writeFile("pelmac.lex", data, size);
    static spell::SpellRequestBlock b;
    // The block is static, so it is cleared for each input; otherwise the fields of the previous
    // run would carry over.
    b = {};
    std::strcpy(b.LexiconFile, path.c_str());
    b.Subsets = 16;
    // An odd file size asks for 4096, an even one for 0, so the inputs cover both settings.
    b.HashMemory = size % 2 ? 4096 : 0;
    b.Command = spell::CmdOpen;
    // Words are checked and the lexicon closed only after a successful open.
    if (Lxspl("", &b) == 0) {
        b.Command = spell::CmdCheck;
        b.SplitSwitch = 1;
        for (const char* w : {"hello", "Paris", "(Hello).", "u.s.a.", "a", "zzzz", "o''clock", "haust\xFCr", "Haus-T\xFCr",
                              "STRASSE", "3fach", "3-fach", "bzw.", "zumbeispiel", "haus-", "-t\xFCr"})
            Lxspl(w, &b);
        b.Command = spell::CmdClose;
        Lxspl("", &b);
    }
    return 0;
}
