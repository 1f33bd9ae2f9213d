// Opening and closing a session.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include "speller.h"
#include "spellutil.h"

namespace pelmac {

using namespace spell;
using namespace lexicon;

namespace {

using LanguageEntry = int32_t (*)(SpellRequestBlock*, const char*);

// The module named by the two texts at ModulePaths: folder and file joined,
// or the file alone, which is looked for beside the executable first and
// then on the library path. nullptr when the texts are missing or unsound.
void* LoadLanguageModule(const SpellRequestBlock& block)
{
    const ModulePathTexts* paths = block.ModulePaths;
    // strnlen returning the full field size means the field holds no terminator, so reading it as
    // a string would run past its end. An empty folder is accepted, an empty file name is not.
    if (!paths || strnlen(paths->Folder, PathTextSize) == PathTextSize ||
        strnlen(paths->File, PathTextSize) == PathTextSize || !paths->File[0])
        return nullptr;
    // With a folder given, this one path decides: a failed load does not fall through to the
    // searches below.
    if (paths->Folder[0]) return dlopen(JoinPath(paths->Folder, paths->File).c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::string file = paths->File;
    if (file.find('/') == std::string::npos) {
        char exe[4096];
        // readlink writes no terminator, so the text is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            std::string beside(exe, static_cast<size_t>(n));
            // The slash stays with the folder: "/opt/app/run" gives "/opt/app/" plus the file
            // name.
            beside = beside.substr(0, beside.rfind('/') + 1) + file;
            if (void* h = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
        }
    }
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Runs the engine's close, forgets what it left in the session (its class
// table lives in the module) and unloads it.
void CloseLanguageModule(SpellRequestBlock& block, Session& s)
{
    LanguageModuleRecord& module = *s.LanguageModule;
    if (module.ModuleHandle) {
        if (auto entry = reinterpret_cast<LanguageEntry>(dlsym(module.ModuleHandle, "Lxhu"))) {
            // Closing goes through the same entry point as other calls, told apart by Command
            // alone. The caller's command is put back afterwards.
            const int32_t command = block.Command;
            block.Command = CmdClose;
            entry(&block, "");
            block.Command = command;
        }
        // This has to be cleared before dlclose, which may unmap the table it points to.
        s.lexicon.ClassTable = nullptr;
        dlclose(module.ModuleHandle);
    }
    module = LanguageModuleRecord{};
    s.LanguageModule = nullptr;
}

bool HashMemoryIsValid(uint32_t v)
{
    // Accepts 0 or a power of two from 4 to MaxHashMemory. A power of two has one bit set, so v &
    // (v - 1) clears it: 8 & 7 is 0, while 12 & 11 leaves 8 and is refused.
    return v == 0 || (v <= MaxHashMemory && v >= 4 && (v & (v - 1)) == 0);
}

Session* CreateSession(SpellRequestBlock& block)
{
    Session* s = new (std::nothrow) Session();
    if (!s) {
        block.Status |= StatusNoMemory;
        return nullptr;
    }
    s->Magic = SessionMagic;
    s->Size = sizeof(SpellContext);
    // These pointers lead into the session object itself, so a Session must not be copied or moved
    // once they are set.
    s->Lexicon = &s->lexicon;
    s->Check = &s->check;
    s->check.Affix = &s->affix;
    s->check.Forms = s->forms;
    s->CompoundWork = &s->compound;
    // A non-null LanguageModule marks a session served by a module; CloseSpeller and
    // CallLanguageModule test the pointer, not the language.
    if (block.Language == 4 || block.Language == 18) s->LanguageModule = &s->module;
    // 0 is a valid descriptor, so -1 stands for no open file and CloseSpeller closes only values
    // from 0 up.
    s->lexicon.FileHandle = -1;
    s->lexicon.BodyOffset = HeaderSize;
    s->lexicon.LanguageCode = block.Language;
    s->check.Subsets = static_cast<int16_t>(block.Subsets == 16 ? 0xFF : block.Subsets);
    std::memset(block.Suggestions, 0, sizeof block.Suggestions);
    std::fill_n(block.SuggestionOffsets, 10, int16_t{0});
    // The list writes straight into the block's own buffers, so the block must stay in place as
    // long as the session uses it.
    s->check.List = {0, MaxSuggestions, 0, block.Suggestions, SuggestionCapacity, block.SuggestionOffsets};
    s->lexicon.Open = 1;
    block.Status |= StatusSessionOpen;
    // The session is attached before any lexicon or module is opened. When a later step of
    // OpenSpeller fails, CloseSpeller can still find it and free it.
    block.Session = s;
    return s;
}

uint32_t AllowedOptionsFor(int language)
{
    // The values are sums of bits: 192 is 128 + 64, and 240 is 128 + 64 + 32 + 16. Bit 128 is
    // granted to every language.
    if (language == 2 || language == 3 || language == 8 || language == 15) return 192;
    if (language == 5) return 240;
    return 128;
}

}  // namespace

// Refusals before CreateSession leave no new session behind. Later failures return with the
// session attached, and the caller must still run CloseSpeller.
int OpenSpeller(SpellRequestBlock& block)
{
    if (!HashMemoryIsValid(block.HashMemory)) {
        block.Status |= StatusHashMemoryRefused;
        return ResultError;
    }
    if (strnlen(block.LexiconDir, PathTextSize) == PathTextSize ||
        strnlen(block.LexiconFile, PathTextSize) == PathTextSize) {
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    Session* s = CreateSession(block);
    if (!s) return ResultError;
    if (block.Language == 4 || block.Language == 18) return CallLanguageModule(block, block.Word);

    LexiconInfo& lex = s->lexicon;
    if (OpenFileMode(block.LexiconDir, block.LexiconFile, lex.FileHandle, 0) != 0) {
        // Resets whatever the failed open left here, so that CloseSpeller does not close it.
        lex.FileHandle = -1;
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    uint8_t header[HeaderSize + 1] = {};
    int32_t got = 0;
    if (ReadBytes(lex.FileHandle, HeaderSize, header, got) != 0 || got != HeaderSize) {
        block.Status |= StatusReadFailed;
        return ResultError;
    }
    const int version = Be16(header + HdrVersion);
    // No return yet: the language is compared first, so one call can report both a bad header and
    // a mismatch.
    if (header[HdrMagic] != MagicLetter || Be16(header + HdrKind) != LexiconKind || version < MinVersion)
        block.Status |= StatusBadHeader;
    // Takes the low byte of the two-byte language field; 0 there counts as language 19.
    const uint8_t language = header[HdrLanguage + 1] ? header[HdrLanguage + 1] : 19;
    // A caller passing 0 accepts the file's language, which is why LanguageCode is stored again
    // below.
    if (block.Language == 0) block.Language = language;
    if (block.Language != language) block.Status |= StatusLanguageMismatch;
    if (block.Status & (StatusBadHeader | StatusLanguageMismatch)) return ResultError;
    if (!HeaderIsSound(header)) {
        block.Status |= StatusBadHeader;
        return ResultError;
    }
    lex.LanguageCode = block.Language;
    lex.Version = static_cast<int16_t>(version);
    const int loaded = LoadLexicon(*s, header, block);
    // Only ResultError stops the opening. Any other load result is kept in block.Result while the
    // function itself returns ResultOk.
    block.Result = loaded;
    if (loaded == ResultError) return ResultError;

    block.SubsetMask = Be16(header + HdrSubsetMask);
    block.AllowedOptions = AllowedOptionsFor(block.Language);
    block.IgnoreChar = '=';
    if (header[HdrVariantLetters] == 'E' && header[HdrVariantLetters + 1] == 'N') {
        if (header[HdrVariantLetters + 2] == 'C') block.OptionStatus = OptionVariantC;
        if (header[HdrVariantLetters + 2] == 'M') block.OptionStatus = OptionVariantM;
    }
    if (lex.BlockSize) {
        try {
            s->block.assign(lex.BlockSize, 0);
        } catch (const std::bad_alloc&) {
            block.Status |= StatusNoMemory;
            return ResultError;
        }
        // The buffer holds only zeros so far, so no block number may match it yet.
        s->blockNumber = NoBlock;
    }
    return ResultOk;
}

int CloseSpeller(SpellRequestBlock& block)
{
    Session* s = SessionOf(block);
    if (!s) {
        // No session of ours (none, or a pointer we never made): nothing is freed.
        block.Status &= static_cast<uint16_t>(~StatusSessionOpen);
        return ResultOk;
    }
    s->lexicon.Open = 0;
    // The module closes while the session is still attached, because its entry receives the whole
    // block.
    if (s->LanguageModule) CloseLanguageModule(block, *s);
    if (s->lexicon.FileHandle >= 0) CloseFile(s->lexicon.FileHandle);
    s->Magic = 0;
    delete s;
    block.Session = nullptr;
    block.Status &= static_cast<uint16_t>(~StatusSessionOpen);
    return ResultOk;
}

int CallLanguageModule(SpellRequestBlock& block, const char* word)
{
    Session* s = SessionOf(block);
    LanguageModuleRecord* module = s ? s->LanguageModule : nullptr;
    if (!module) {
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    // Only CmdOpen loads the module, and only once; another command arriving without a handle ends
    // in StatusOpenFailed below.
    if (block.Command == CmdOpen && !module->ModuleHandle) module->ModuleHandle = LoadLanguageModule(block);
    auto* entry = module->ModuleHandle ? reinterpret_cast<LanguageEntry>(dlsym(module->ModuleHandle, "Lxhu")) : nullptr;
    if (!entry) {
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    return entry(&block, word ? word : "");
}

}  // namespace pelmac
