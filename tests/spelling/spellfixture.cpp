/*
 * Writes a lexicon to a temporary folder and drives Lxspl through one request block. Open fills
 * the block, and Check and Close then change only the command and switch, so Open has to come
 * first. Suggestions reads back what the last call left there.
 */
#include "spellfixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace spelltest {

std::string ReadList(const std::string& name)
{
    std::ifstream in(testsupport::sourceDir().toStdString() + "/tests/spelling/lists/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Speller::~Speller()
{
    Close();
    delete block_;
}

int Speller::Open(const std::string& file, int language, uint32_t hashMemory)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before CmdOpen needs it.
    std::ofstream(folder_ + "lexicon.lex", std::ios::binary) << file;
    auto& b = *block_;
    std::strcpy(b.LexiconDir, folder_.c_str());
    std::strcpy(b.LexiconFile, "lexicon.lex");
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

int Speller::Check(const std::string& token, bool split)
{
    block_->Command = spell::CmdCheck;
    block_->SplitSwitch = split ? 1 : 0;
    return Lxspl(token.c_str(), block_);
}

std::vector<std::string> Speller::Suggestions() const
{
    std::vector<std::string> out;
    for (int i = 0; i < block_->SuggestionCount; ++i) out.emplace_back(block_->Suggestions + block_->SuggestionOffsets[i]);
    return out;
}

}  // namespace spelltest
