// The Italian suffix keep-aside of the clitic loop on and off: every answer
// of every command over a real Italian word list (witalian), the Italian
// message catalogues of this machine and the clitic forms made of the list's
// verbs and nouns, under the four HashMemory settings. Prints how many
// answers differ, with examples.
// --smoke: every 50th word and token, one HashMemory setting.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogues.h"
#include "lexbuild.h"
#include "pelmac.h"
#include "romance.h"

namespace {

const char* const kWords = "/usr/share/dict/italian";

// Judges code points, not bytes: an accented letter of two UTF-8 bytes passes as long as its code
// point is at most 0xFF.
bool Latin1(const std::string& utf8)
{
    for (char32_t c : catalogues::Decode(utf8))
        if (c > 0xFF) return false;
    return true;
}

// Knows only plain lower-case letters; h is among them because an elided article also stands
// before it.
bool Vowel(char c) { return std::strchr("aeiouh", c) != nullptr; }

bool EndsWith(const std::string& w, const char* t)
{
    const size_t n = std::strlen(t);
    return w.size() >= n && w.compare(w.size() - n, n, t) == 0;
}

// These go into the lexicon with the value 0x0001 and the clitics below with 0x0100. The clitic
// list also serves twice in main: to make test tokens and to predict where the keep-aside acts.
const char* const kPrefixes[] = {"l'", "c'", "un'", "d'", "dell'", "nell'", "all'", "dall'", "sull'", "quell'",
                                 "bell'", "sant'", "grand'", "senz'", "ch'", "quest'", "m'", "t'", "s'", "v'", "n'"};
const char* const kClitics[] = {"mi", "ti", "ci", "vi", "si", "lo", "la", "li", "le", "ne", "gli", "me", "te", "ce",
                                "ve", "se", "glielo", "gliela", "glieli", "gliele", "gliene", "melo", "mela", "meli",
                                "mele", "mene", "telo", "tela", "teli", "tele", "tene", "celo", "cela", "velo", "vela",
                                "selo", "sela", "sene"};

// Verbs (infinitives and gerunds) take attached pronouns; words that begin
// with a vowel or h take an elided article.
int Attribute(const std::string& w)
{
    // The two bits are independent: "andare" gets 0x01 for its first letter and 0x10 for its
    // ending, together 0x11. The count of kept tokens in main reads the 0x10 again.
    int e = Vowel(w[0]) ? 0x01 : 0;
    if (EndsWith(w, "are") || EndsWith(w, "ere") || EndsWith(w, "ire") || EndsWith(w, "ando") || EndsWith(w, "endo"))
        e |= 0x10;
    return e;
}

// The defaulted comparison covers all the fields, so two answers may differ in detail, flags, word
// or prefix even though the printed example shows only result, suffix and list.
struct Answer {
    int result;
    uint32_t detail;
    uint16_t flags;
    std::string word, prefix, suffix, list;
    bool operator==(const Answer&) const = default;
};

Answer Run(spell::SpellRequestBlock& b, int command, const std::string& token)
{
    b.Command = command;
    const int r = Lxspl(token.c_str(), &b);
    Answer a{r, b.Detail, b.Flags, b.Word, b.SplitPrefix, b.SplitSuffix, {}};
    // For a check the suggestions are read only when the result is ResultChanged; otherwise the
    // list stays empty and cannot make two answers differ. The '|' after each entry keeps "a",
    // "bc" apart from "ab", "c".
    if (command != spell::CmdCheck || r == spell::ResultChanged)
        for (int i = 0; i < b.SuggestionCount; ++i) a.list += std::string(b.Suggestions + b.SuggestionOffsets[i]) + "|";
    return a;
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    for (int i = 1; i < argc; ++i) smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
    const size_t step = smoke ? 50 : 1;

    std::ifstream in(kWords);
    if (!in) {
        std::fprintf(stderr, "%s is missing (Debian's witalian)\n", kWords);
        return 1;
    }
    std::vector<lexbuild::Form> forms;
    std::vector<std::string> words;  // in the lexicon's alphabet
    for (std::string w; std::getline(in, w);) {
        if (w.empty() || w.size() > 60 || !Latin1(w)) continue;
        const std::string a = lexbuild::ToAlphabet(w, 9);
        lexbuild::Form f;
        f.text = a;
        // Taken from the converted text, the same form that is stored in the lexicon and later
        // looked up in the attribute map.
        f.elision = Attribute(a);
        forms.push_back(f);
        words.push_back(a);
    }
    lexbuild::Options o;
    o.language = 9;
    o.suggestions = true;
    o.elisionTableSize = 1024;
    for (const char* p : kPrefixes) o.affixes.push_back({p, 0x0001});
    for (const char* c : kClitics) o.affixes.push_back({c, 0x0100});
    const std::string file = lexbuild::Build(forms, o);
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/itdiffXXXXXX";
    const std::string folder = std::string(mkdtemp(tmpl)) + "/";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // engine opens the file.
    std::ofstream(folder + "it.lex", std::ios::binary) << file;

    // Tokens: the list, the catalogues' words, and clitic forms of the list's words.
    std::vector<std::string> tokens, text, clitic;
    for (size_t i = 0; i < words.size(); i += step) tokens.push_back(words[i]);
    for (const std::string& t : catalogues::TextTokens("it", 0, true))
        if (Latin1(t)) text.push_back(lexbuild::ToAlphabet(t, 9));
    for (size_t i = 0; i < text.size(); i += step) tokens.push_back(text[i]);
    // Takes one word in 50 in a full run and one in 2500 with --smoke, because each word chosen
    // adds a token for every clitic and one more.
    for (size_t i = 0; i < words.size(); i += 50 * step) {
        const std::string& w = words[i];
        // Italian drops the final e of an infinitive before a pronoun: "parlare" becomes "parlar"
        // and gives "parlarmi". Other words keep their full form, so nouns also get clitics they
        // do not take.
        const std::string stem = EndsWith(w, "re") ? w.substr(0, w.size() - 1) : w;
        for (const char* c : kClitics) clitic.push_back(stem + c);
        clitic.push_back(w + "glielo");  // the infinitive with its e: a correction
    }
    tokens.insert(tokens.end(), clitic.begin(), clitic.end());
    // Where the step acts: a clitic of three or more letters after a word that
    // takes none (kept aside), and then a shorter clitic after another such
    // word (the kept one split off again).
    std::unordered_map<std::string, int> attribute;
    // A word listed twice simply overwrites its entry with the same value, as the attribute
    // depends on the text alone.
    for (const auto& f : forms) attribute[f.text] = f.elision;
    size_t kept = 0, restored = 0;
    for (const std::string& t : tokens) {
        bool k = false, r = false;
        for (const char* c : kClitics) {
            const size_t n = std::strlen(c);
            // What is left in front of the clitic must have at least two letters: for "lo" (n = 2)
            // a token of three letters or fewer is passed over.
            if (t.size() <= n + 1 || !EndsWith(t, c)) continue;
            const auto it = attribute.find(t.substr(0, t.size() - n));
            // Only a remainder that is in the lexicon and lacks the verb bit counts; after a verb
            // the clitic is accepted at once.
            if (it == attribute.end() || (it->second & 0x10)) continue;
            (n >= 3 ? k : r) = true;
        }
        kept += k;
        // Needs both kinds of split on the same token, so restored can never exceed kept.
        restored += k && r;
    }
    // The checked counts round up because index 0 is always taken: 120 words at step 50 give (120
    // + 49) / 50 = 3, the indexes 0, 50 and 100.
    std::printf("witalian: %zu words in the lexicon (%zu checked); catalogues: %zu tokens (%zu checked); %zu clitic forms\n",
                words.size(), (words.size() + step - 1) / step, text.size(), (text.size() + step - 1) / step, clitic.size());
    std::printf("the step keeps a suffix aside on %zu tokens and splits it off again on %zu\n", kept, restored);

    const int commands[] = {spell::CmdCheck, spell::CmdSuggest, spell::CmdSplitSuggestions, spell::CmdMultiWord,
                            spell::CmdWildcard};
    const std::vector<uint32_t> memories = smoke ? std::vector<uint32_t>{4096} : std::vector<uint32_t>{0, 4096, 32768, 131072};
    size_t answers = 0, differ = 0, keptChanged = 0;
    for (uint32_t memory : memories) {
        for (int command : commands) {
            // Suggestions cost most: every 20th token.
            const size_t every = command == spell::CmdCheck ? 1 : 20;
            std::vector<Answer> on, off;
            // Each pass opens the lexicon anew with a zeroed block, so no answer left in the block
            // by the first pass can reach the second. The switch is set before the open and stays
            // put until the close.
            for (int pass = 0; pass < 2; ++pass) {
                pelmac::ItalianKeepAside = pass == 0;
                spell::SpellRequestBlock b{};
                std::strcpy(b.LexiconDir, folder.c_str());
                std::strcpy(b.LexiconFile, "it.lex");
                b.Language = 9;
                b.Subsets = 16;
                b.HashMemory = memory;
                b.Command = spell::CmdOpen;
                if (Lxspl("", &b) != 0) {
                    std::fprintf(stderr, "open failed: status %d\n", b.Status);
                    return 1;
                }
                auto& out = pass == 0 ? on : off;
                for (size_t i = 0; i < tokens.size(); i += every) {
                    std::string t = tokens[i];
                    // Turns the token into a pattern by replacing its last character; tokens of
                    // one or two characters are sent as they are.
                    if (command == spell::CmdWildcard && t.size() > 2) t.back() = '?';
                    out.push_back(Run(b, command, t));
                }
                b.Command = spell::CmdClose;
                Lxspl("", &b);
            }
            // The switch is global and the second pass left it off, so it is put back before
            // anything else runs.
            pelmac::ItalianKeepAside = true;
            size_t d = 0;
            // Both passes walked the same tokens in the same order, so equal indexes belong
            // together, and answer k came from token k * every: answer 3 of a suggestion command
            // is token 60.
            for (size_t k = 0; k < on.size(); ++k) {
                if (on[k] == off[k]) continue;
                // The counter rises on every difference, but only the first five of each command
                // and memory setting are printed.
                if (d++ < 5)
                    std::printf("  differs (HashMemory %u, command %d): %s: on %d %s|%s, off %d %s|%s\n", memory, command,
                                tokens[k * every].c_str(), on[k].result, on[k].suffix.c_str(), on[k].list.c_str(),
                                off[k].result, off[k].suffix.c_str(), off[k].list.c_str());
            }
            answers += on.size();
            differ += d;
            if (command == spell::CmdCheck) keptChanged += d;
            std::printf("HashMemory %6u command %3d: %zu answers, %zu differ\n", memory, command, on.size(), d);
        }
    }
    std::printf("keep-aside on and off: %zu answers compared, %zu differ (%zu of them checks)\n", answers, differ, keptChanged);
    // The exit status stays 0 however many answers differ: the program reports a measurement and
    // does not judge it.
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
