#pragma once
// Test helpers: a lexicon built into a temporary folder and a request block
// opened on it through Lxspl.
#include <string>
#include <vector>

#include "lexbuild.h"
#include "pelmac.h"
#include "testdir.h"

namespace spelltest {

// The text of a committed word list under tests/spelling/lists.
std::string ReadList(const std::string& name);

class Speller {
public:
    Speller() : block_(new spell::SpellRequestBlock{}) {}
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Writes the lexicon file and opens it; returns the open's result.
    int Open(const std::string& file, int language, uint32_t hashMemory = 0);
    int Close();
    // Command 3 on a token.
    int Check(const std::string& token, bool split = true);
    std::vector<std::string> Suggestions() const;

    spell::SpellRequestBlock& block() { return *block_; }
    const std::string& folder() const { return folder_; }

private:
    testsupport::TempDir dir_;
    std::string folder_ = dir_.path().toStdString() + "/";
    spell::SpellRequestBlock* block_;
};

}  // namespace spelltest
