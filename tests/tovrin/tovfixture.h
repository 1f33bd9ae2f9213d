#pragma once
// Toy Hungarian and Polish containers, and a request block opened on one
// through Pelmac with Tovrin as its language module.
#include <string>
#include <vector>

#include "pelmac.h"
#include "testdir.h"
#include "tovbuild.h"

namespace tovtest {

// The Polish toy grammar. Stems: 'n' nouns and 'v' verb stems (bit 15 clear,
// first pair table), 'A' words that take no ending, 'p' prefix elements and
// 'x' refused forms (bit 15 set, second table). Endings: 'b' noun endings,
// 'h' present-tense endings (the ones "-li" may follow), 'r' past-tense
// endings (the ones a movable person ending may follow). A stem may stand
// alone when its table allows (class, 'a').
tovbuild::Spec PolishSpec();
// The Hungarian toy grammar. 'F' nouns and adjectives (0x8003: compound
// members), 'N' numerals (0x8006), "leg" (0x8000), endings 'b' (case
// endings) and 'n' (endings that double a numeral's last letter), and the
// comparative "abb"/"obb"/"ebb" in table B.
tovbuild::Spec HungarianSpec();

// UTF-8 to the engine alphabet and back.
std::string E(const std::string& utf8);
std::string U(const std::string& engine);

// The built libtovrin.so.
std::string TovrinPath();

class Speller {
public:
    Speller();
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Writes the container and opens it for language 4 or 18.
    int Open(const std::vector<uint8_t>& container, int language, uint32_t hashMemory = 131072);
    int Close();
    int Check(const std::string& utf8);         // command 3 through Pelmac
    int Engine(int command, const std::string& utf8);  // straight to Lxhu
    int Suggest(const std::string& utf8);       // command 100
    int More();                                 // command 101
    std::vector<std::string> Suggestions() const;  // UTF-8

    spell::SpellRequestBlock& block() { return *block_; }
    spell::ModulePathTexts& paths() { return paths_; }
    std::string folder() const { return folder_; }

private:
    testsupport::TempDir dir_;
    std::string folder_ = dir_.path().toStdString() + "/";
    spell::SpellRequestBlock* block_;
    spell::ModulePathTexts paths_{};
};

}  // namespace tovtest
