/*
 * Supplies two toy lexicon grammars and drives a speller session on a lexicon built from one of
 * them. A test turns a spec into container bytes and hands them to Open, which writes them to a
 * temporary folder and sends the open command. Check, Suggest and More then go through Lxspl,
 * while Engine calls Lxhu directly. All of them share one request block, which carries the command
 * in and the results out, so Suggestions has to be read before the next command changes the list.
 */
#include "tovfixture.h"

#include <cstring>
#include <fstream>

#include "alphabet.h"
#include "spellsession.h"
#include "tovrin.h"

namespace tovtest {

using tovbuild::Entry;

// The last number of a stem is its position in P and the last number of an ending its position in
// Q: "czyta" with 1 is a 'v' and "ła" with 2 an 'r'. A new class therefore goes at the end of P or
// Q, or the numbers below must move with it.
tovbuild::Spec PolishSpec()
{
    tovbuild::Spec s;
    s.language = tovbuild::Language::Polish;
    s.P = {{'n', 0x0001}, {'v', 0x0002}, {'A', 0x0000}, {'p', 0x8025}, {'x', 0x80F5}};
    s.Q = {{'b', 0, 0}, {'h', 0, 0}, {'r', 0, 0}};
    for (const char* w : {"kot", "dom", "pies", "stół", "okn", "miast", "rzek", "książk", "szkoł", "ryb",
                          "drzew", "mors", "ogrod", "lek", "żon", "syn", "brat", "dziewczyn", "chłop", "las",
                          "ptak", "gór", "wod", "rok", "ręk", "koń", "świat", "słow", "ziem", "chleb"})
        s.stems.push_back({w, 0});
    for (const char* w : {"czyta", "pisa", "zna", "mówi", "robi", "by", "śpiewa", "wzią", "kocha", "pracowa",
                          "grywa", "słucha", "pyta", "czeka"})
        s.stems.push_back({w, 1});
    for (const char* w : {"albo", "bardzo", "wczoraj", "dzisiaj", "tutaj"}) s.stems.push_back({w, 2});
    for (const char* w : {"prze", "za", "po"}) s.stems.push_back({w, 3});
    s.stems.push_back({"wziąść", 4});
    for (const char* w : {"a", "u", "em", "ami", "ach", "om", "owi", "y", "ie", "o"}) s.endings.push_back({w, 0, 0});
    for (const char* w : {"sz", "my", "cie", "ją", "m", "ść"}) s.endings.push_back({w, 0, 1});
    for (const char* w : {"ł", "ła", "li", "ły", "ło", "łe"}) s.endings.push_back({w, 0, 2});
    // 'v' has no pair with 'a', so a bare "czyta" is not allowed, while "czyta" + "ł" passes
    // through ('v', 'r'). 'p' is in neither table, so a prefix has no ending and no right to stand
    // alone.
    s.pairs[0] = {{'n', 'a'}, {'A', 'a'}, {'n', 'b'}, {'v', 'h'}, {'v', 'r'}};
    s.pairs[1] = {{'x', 'a'}};
    return s;
}

tovbuild::Spec HungarianSpec()
{
    tovbuild::Spec s;
    s.language = tovbuild::Language::Hungarian;
    s.P = {{'F', 0x8003}, {'N', 0x8006}, {'L', 0x8000}, {'K', 0x8002}};
    s.Q = {{'b', 0, 0}, {'n', 0, 0}, {'k', 0, 0}};
    for (const char* w : {"alma", "fa", "ház", "kert", "nagy", "szép", "kis", "víz", "könyv", "asztal",
                          "televízió", "antenna", "autó", "busz", "város", "ablak", "ajtó", "kő"})
        s.stems.push_back({w, 0});
    // Both "nég" and "négy" are listed: the second is the plain numeral, the first joins "gyel" to
    // spell "néggyel" through the pair ('N', 'n').
    for (const char* w : {"egy", "kettő", "három", "nég", "négy", "öt", "hat"}) s.stems.push_back({w, 1});
    s.stems.push_back({"leg", 2});
    for (const char* w : {"ban", "ben", "nak", "nek", "ból", "ről", "on", "en"}) s.endings.push_back({w, 0, 0});
    for (const char* w : {"gyel", "vel", "val"}) s.endings.push_back({w, 0, 1});
    for (const char* w : {"abb", "obb", "ebb"}) s.derivations.push_back({w, 3, 2});
    // Each Hungarian class has bit 15 set, so the first pair table has nothing to hold.
    s.pairs[0] = {};
    s.pairs[1] = {{'F', 'a'}, {'F', 'b'}, {'N', 'a'}, {'N', 'b'}, {'N', 'n'}, {'F', 'k'}, {'K', 'a'}, {'K', 'b'}};
    return s;
}

std::string E(const std::string& utf8)
{
    return tovrin::EngineText(utf8);
}

std::string U(const std::string& engine)
{
    return tovrin::EngineToUtf8(engine);
}

std::string TovrinPath()
{
    return testsupport::binDir().toStdString() + "/libtovrin.so";
}

// The folder part keeps its trailing slash. The block points at paths_ inside this object, one
// reason why a Speller must not be copied.
Speller::Speller() : block_(new spell::SpellRequestBlock{})
{
    const std::string path = TovrinPath();
    const size_t slash = path.rfind('/');
    std::strcpy(paths_.Folder, path.substr(0, slash + 1).c_str());
    std::strcpy(paths_.File, path.substr(slash + 1).c_str());
    block_->ModulePaths = &paths_;
}

Speller::~Speller()
{
    // Closing sends a command through the block, so it has to come before the delete.
    Close();
    delete block_;
}

int Speller::Open(const std::vector<uint8_t>& container, int language, uint32_t hashMemory)
{
    tovbuild::WriteFile(folder_ + "lexicon.tov", container);
    auto& b = *block_;
    std::strcpy(b.LexiconDir, folder_.c_str());
    std::strcpy(b.LexiconFile, "lexicon.tov");
    b.Language = static_cast<uint8_t>(language);
    b.Subsets = 16;
    b.HashMemory = hashMemory;
    b.Command = spell::CmdOpen;
    return Lxspl("", &b);
}

int Speller::Close()
{
    block_->Command = spell::CmdClose;
    return Lxspl("", block_);
}

int Speller::Check(const std::string& utf8)
{
    block_->Command = spell::CmdCheck;
    return Lxspl(E(utf8).c_str(), block_);
}

int Speller::Engine(int command, const std::string& utf8)
{
    block_->Command = command;
    // The converted word is a temporary that lives until the call returns; the pointer is good for
    // this call only.
    const int r = Lxhu(block_, E(utf8).c_str());
    // Pelmac copies the list's count back after its own calls; do the same here.
    if (spell::IsSession(block_->Session)) block_->SuggestionCount = block_->Session->Check->List.Count;
    return r;
}

int Speller::Suggest(const std::string& utf8)
{
    block_->Command = spell::CmdSuggest;
    return Lxspl(E(utf8).c_str(), block_);
}

int Speller::More()
{
    block_->Command = spell::CmdMoreSuggestions;
    return Lxspl("", block_);
}

std::vector<std::string> Speller::Suggestions() const
{
    std::vector<std::string> out;
    // The suggestions lie in one buffer as zero-terminated texts, each found by its offset.
    for (int i = 0; i < block_->SuggestionCount; ++i)
        out.push_back(U(block_->Suggestions + block_->SuggestionOffsets[i]));
    return out;
}

}  // namespace tovtest
