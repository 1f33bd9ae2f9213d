// Lxhu: the engine's commands, served through Pelmac's request block and
// the language-module record of its session.
#include <cstring>
#include <new>

#include "engine.h"
#include "spellutil.h"
#include "tovrin.h"

using namespace spell;

namespace tovrin {

namespace {

constexpr int StrategyWord = 4;  // the record's word that holds the next strategy bit

// Pointers for the length of one call, none of them owned here. The engine belongs to the module's
// EngineRecord from open to close.
struct Context {
    SpellContext* session;
    LanguageModuleRecord* module;
    Engine* engine;  // null before open
};

// Tests each pointer before following it. A missing engine is accepted, since open has to work
// without one, but a record with another magic is refused before it can be used or deleted as an
// Engine.
bool ContextOf(SpellRequestBlock* block, Context& c)
{
    if (!block || !IsSession(block->Session)) return false;
    c.session = block->Session;
    c.module = c.session->LanguageModule;
    if (!c.module || !c.session->Lexicon || !c.session->Check) return false;
    c.engine = static_cast<Engine*>(c.module->EngineRecord);
    if (c.engine && c.engine->magic != EngineMagic) return false;
    return true;
}

int InternalLanguage(uint8_t language)
{
    return language == 4 ? LangHungarian : language == 18 ? LangPolish : 0;
}

// Points w at buffer, so buffer must live as long as w is read and must hold WordTextSize bytes.
// The copy stops at MaxWord but TextLength takes the full length, so callers turn away longer
// words first. A negative result is an error.
int Analyse(Engine& e, const char* text, int length, int mode, MorphWord& w, char* buffer)
{
    std::memset(buffer, 0, WordTextSize);
    std::memcpy(buffer, text, std::min(length, MaxWord));
    w.Text = buffer;
    w.TextLength = length;
    w.Mode = mode;
    return AnalyseWord(e.analyser, w);
}

// The engine is built under a unique_ptr and handed to the module in the last step, so each early
// return frees it and leaves EngineRecord as it was. The separators must be read before the
// alphabet is built from them.
int OpenMorphEngine(SpellRequestBlock& block, Context& c)
{
    const int language = InternalLanguage(block.Language);
    std::unique_ptr<Engine> e(new (std::nothrow) Engine());
    if (!e) {
        block.Status |= StatusNoMemory;
        return ResultError;
    }
    std::memset(e->text, ' ', MaxWord);
    e->word.Text = e->text;
    CharClassTable table = CharClassTableFor(block.Language);
    if (!table) {
        block.Status |= StatusOldFormat;
        return ResultError;
    }
    c.session->Lexicon->ClassTable = table;
    SeparatorSettings settings;
    ReadSeparators(settings, language);
    if (BuildAlphabet(e->alphabet, settings) != 0) {
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    const std::string path = JoinPath(block.LexiconDir, block.LexiconFile);
    // This address stays valid after release, because the Engine itself does not move on the heap.
    e->analyser.alphabet = &e->alphabet;
    if (OpenLexiconContainer(e->analyser.container, path, CacheConfigFor(block.HashMemory), language) < 0) {
        block.Status |= StatusOpenFailed;
        return ResultError;
    }
    e->analyser.builtIns = BuiltInWords(language);
    c.module->Words[StrategyWord] = 1;
    InitGenerator(e->generator, e->alphabet);
    block.Status |= StatusSessionOpen;
    c.session->Lexicon->MaxWordLength = MaxWord;
    c.session->Lexicon->LanguageCode = block.Language;
    block.SubsetMask = 128;
    block.AllowedOptions = 128;
    c.session->FormatLevel = 307;
    c.module->EngineRecord = e.release();
    return ResultOk;
}

int CloseMorphEngine(Context& c)
{
    delete c.engine;
    c.module->EngineRecord = nullptr;
    return ResultOk;
}

// Compares whole outcome values, not bits: 0 is found, 32 and 128 are a wrong form, and the rest,
// 16 included, are not found. Detail bits are only added, so those of an earlier attempt in the
// same check remain.
int MorphResult(const MorphWord& w, SpellRequestBlock& block, SpellContext& session)
{
    int r = w.Outcome == 0 ? ResultFound : ResultNotFound;
    if (w.Outcome == 16) block.Detail |= DetailMorphForeign;
    if (w.Outcome == 32) block.Detail |= DetailMorphForm, r = ResultWrongForm;
    if (w.Outcome == 128) block.Detail |= DetailMorphCategory, r = ResultWrongForm;
    if (r != ResultNotFound) session.Flags |= 0x0100;
    return r;
}

// Tries the word as given, then in the case of CaseCode, then with case class 1, then with class
// 2. The first answer other than not found ends the search, a wrong form included. The last two
// attempts need the form array, since they keep their masks in it.
int CheckMorphWord(const char* word, SpellRequestBlock& block, Context& c)
{
    Engine& e = *c.engine;
    CheckState& check = *c.session->Check;
    FoundForm* forms = check.Forms;
    CharClassTable table = c.session->Lexicon->ClassTable;
    const int length = static_cast<int>(strnlen(word, WordTextSize));
    if (length > MaxWord) return block.Result = ResultError;
    char text[WordTextSize];
    auto analyse = [&]() -> int {
        const int a = Analyse(e, text, length, 1, e.word, e.text);
        if (a < 0) return -1;
        return MorphResult(e.word, block, *c.session);
    };
    auto reset = [&]() {
        std::memset(text, 0, sizeof text);
        std::memcpy(text, word, length);
    };
    reset();
    int r = analyse();
    if (r < 0) return block.Result = ResultError;
    if (r == ResultFound && forms) forms[0].CaseClass = 0;
    if (r == ResultNotFound && check.CaseCode != 0) {
        ApplyCase(text, static_cast<int16_t>(length), check.CaseCode, check.CaseMask, check.CaseCode, table);
        if ((r = analyse()) < 0) return block.Result = ResultError;
        if (r == ResultFound && forms) {
            forms[0].CaseClass = check.CaseCode;
            forms[0].CapitalMask[0] = check.CaseMask[0];
            forms[0].CapitalMask[1] = check.CaseMask[1];
        }
    }
    if (r == ResultNotFound && forms) {
        // ApplyCase changes text in place, so each further attempt starts from a fresh copy of the
        // word. Class and mask are written before the analysis and are cleared at the end if
        // nothing matched.
        reset();
        forms[0].CaseClass = 1;
        forms[0].CapitalMask[0] |= 0x80000000u;
        ApplyCase(text, static_cast<int16_t>(length), 1, forms[0].CapitalMask, 1, table);
        if ((r = analyse()) < 0) return block.Result = ResultError;
    }
    if (r == ResultNotFound && forms) {
        reset();
        forms[0].CaseClass = 2;
        forms[0].CapitalMask[0] = forms[0].CapitalMask[1] = 0xFFFFFFFFu;
        ApplyCase(text, static_cast<int16_t>(length), 2, forms[0].CapitalMask, check.CaseCode, table);
        if ((r = analyse()) < 0) return block.Result = ResultError;
    }
    if (r == ResultNotFound) {
        if (forms) {
            forms[0].CaseClass = forms[1].CaseClass = 0;
            forms[0].CapitalMask[0] = forms[0].CapitalMask[1] = 0;
        }
    } else {
        check.FormCount = 1;
    }
    block.Result = r;
    return r;
}

// Uses its own MorphWord and buffer so that the engine's current word, whose Outcome RunGenerator
// passes on, is not overwritten. Mode 0 becomes 1, the mode CheckMorphWord uses, and 1024 becomes
// 1025.
int CheckCandidate(Engine& e, const std::string& candidate, int m)
{
    if (candidate.size() > MaxWord) return 0;
    MorphWord w;
    char buffer[WordTextSize];
    const int r = Analyse(e, candidate.data(), static_cast<int>(candidate.size()), m + 1, w, buffer);
    if (r < 0) return r;
    if (r == 0 || w.Outcome == 1) return 0;
    return r;
}

// Gives the candidate the case recorded in the first form and adds it to the list. It answers
// ResultFound in every case, so neither a refused candidate nor the outcome of AddSuggestion stops
// the generator.
int CollectCandidate(Context& c, const std::string* candidate)
{
    if (!candidate) return ResultFound;
    CheckState& check = *c.session->Check;
    FoundForm* first = check.Forms;
    uint8_t k = first ? first->CaseClass : 0;
    uint32_t mask[2] = {first ? first->CapitalMask[0] : 0, first ? first->CapitalMask[1] : 0};
    if (check.CaseCode == CaseMixed && k == 0) {
        if (check.CaseMask[0] & 0x80000000u) k = 1;
        const size_t stop = candidate->find(". ");
        // The letter after ". " gets a capital mark as well: in "np. kot" the stop is at 2, so
        // position 4, the k, is marked.
        if (stop != std::string::npos) {
            k = 3;
            MaskSet(mask, static_cast<int>(stop) + 2);
            if (first) MaskSet(first->CapitalMask, static_cast<int>(stop) + 2);
        }
    }
    char text[WordTextSize] = {};
    const int n = static_cast<int>(std::min<size_t>(candidate->size(), MaxWord));
    std::memcpy(text, candidate->data(), n);
    ApplyCase(text, static_cast<int16_t>(n), k, mask, check.CaseCode, c.session->Lexicon->ClassTable);
    SuggestionList& list = check.List;
    if (list.Buffer && list.Offsets)
        AddSuggestion(text, static_cast<int16_t>(n), list.Count, list.Bytes, list.MaxCount, list.Capacity,
                      list.Buffer, list.Offsets);
    return ResultFound;
}

int RunGenerator(Context& c, const char* word, int bits)
{
    Engine& e = *c.engine;
    // Both callbacks hold references, and c belongs to the current Lxhu call, so they are set anew
    // before every run.
    e.generator.check = [&e](const std::string& cand, int m) { return CheckCandidate(e, cand, m); };
    e.generator.collect = [&c](const std::string* cand) { return CollectCandidate(c, cand); };
    const std::string w(word, strnlen(word, WordTextSize));
    return GenerateCandidates(e.generator, w, e.word.Outcome, bits);
}

int NextMorphSuggestions(Context& c, const char* word)
{
    int r = 0;
    // Continues after bit 128. Keeping just the last result is enough, because the generator
    // returns a stored error again for each further bit.
    for (uint32_t bit = 256; bit != 0 && bit <= (1u << 30); bit <<= 1) r = RunGenerator(c, word, static_cast<int>(bit));
    return r < 0 ? ResultError : 0;
}

int StartMorphSuggestions(SpellRequestBlock& block, Context& c, const char* word)
{
    Engine& e = *c.engine;
    // Every start begins a new run at the first strategy.
    c.module->Words[StrategyWord] = 1;
    // The generator latches this value at the start of the run. Being non-zero, it turns on the
    // case changes and the added full stop.
    e.word.Outcome = 8;
    int r;
    if (block.SuggestStep) {
        const auto bit = static_cast<uint32_t>(c.module->Words[StrategyWord]);
        r = RunGenerator(c, word, static_cast<int>(bit));
        const uint32_t next = bit << 1;
        c.module->Words[StrategyWord] = static_cast<int32_t>(next > (1u << 30) ? 0 : next);
        if (r >= 0) r = (c.session->Check->List.Count == 0 || block.SuggestAll) ? ResultMore : r;
    } else if (block.SuggestAll) {
        r = RunGenerator(c, word, -1);
        if (r >= 0) r = 0;
    } else {
        r = 0;
        // Bit 1 must come first, as it starts the run. If the first eight strategies fill anything
        // in, the rest wait for CmdMoreSuggestions; with an empty list they run at once.
        for (uint32_t bit = 1; bit <= 128 && r >= 0; bit <<= 1) r = RunGenerator(c, word, static_cast<int>(bit));
        if (r >= 0) r = c.session->Check->List.Count ? ResultMore : NextMorphSuggestions(c, word);
    }
    return r < 0 ? ResultError : r;
}

}  // namespace

}  // namespace tovrin

// Finds the session's engine anew on each call and passes the command on. Open replaces an engine
// that is already there, and close without one succeeds. Running out of memory becomes a status
// bit and ResultError, so that exception does not cross the C interface.
extern "C" int32_t Lxhu(SpellRequestBlock* block, const char* word)
{
    using namespace tovrin;
    Context c{};
    if (!ContextOf(block, c)) {
        if (block) block->Result = ResultError;
        return ResultError;
    }
    if (!word) word = "";
    int r;
    try {
        switch (block->Command) {
        case CmdOpen:
            if (c.engine) CloseMorphEngine(c);
            r = OpenMorphEngine(*block, c);
            break;
        case CmdClose:
            r = c.engine ? CloseMorphEngine(c) : ResultOk;
            break;
        case CmdCheck:
            r = c.engine ? CheckMorphWord(word, *block, c) : ResultError;
            break;
        case CmdSuggest:
            r = c.engine ? StartMorphSuggestions(*block, c, word) : ResultError;
            break;
        case CmdMoreSuggestions:
            r = c.engine ? NextMorphSuggestions(c, word) : ResultError;
            break;
        default:
            r = ResultNotFound;
            break;
        }
    } catch (const std::bad_alloc&) {
        block->Status |= StatusNoMemory;
        r = ResultError;
    }
    return r;
}
