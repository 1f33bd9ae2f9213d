// Lexicon reading: the session's loaded sections, the hash table and the
// exact block search. The file format is in format.h.
#pragma once

#include <cstdint>
#include <vector>

#include "compound/compound.h"
#include "format.h"
#include "spellblock.h"

namespace pelmac {

// Pelmac's session: the shared record first, then what only Pelmac uses. The
// raw pointers of the shared records point into the members below.
struct Session : spell::SpellContext {
    spell::LexiconInfo lexicon{};
    spell::CheckState check{};
    spell::AffixRecord affix{};
    spell::FoundForm forms[spell::MaxForms]{};
    spell::LanguageModuleRecord module{};  // languages 4 and 18
    spell::CompoundWorkspace compound{};
    spell::CompoundTables compoundTables{};
    std::vector<uint8_t> sections[spell::SectionCount];
    std::vector<uint32_t> slots;        // the hash table, HashMemory / 4 slots
    std::vector<uint32_t> prints;       // per slot: the word's fingerprint, 0 while unconfirmed
    std::vector<uint32_t> classTable;   // read from the file from level 308 on
    std::vector<uint8_t> block;         // the block buffer
    std::vector<uint8_t> body;          // every word block, when read at open; else empty
    // Every code's expansion, worked out once at open: bytes of code c are
    // expansion[expansionStart[c] .. expansionStart[c + 1]); a code whose
    // expansion is too long has TooLong as its start.
    std::vector<uint32_t> expansionStart;
    std::vector<uint8_t> expansion;
    uint16_t blockNumber = lexicon::NoBlock;
    uint16_t headerBlocks = 0;
    uint16_t tailSkip = 0;
    int16_t wordCount = 0;              // forms collected by the last search
    bool singleForm = false;
};

// Loads everything after the header (file positioned after it). 0 or 8 with
// Status bits set; a failed load is cleaned up by the close.
int LoadLexicon(Session& s, const uint8_t* header, spell::SpellRequestBlock& block);

inline constexpr uint32_t TooLong = 0xFFFFFFFFu;
inline constexpr size_t MaxExpansion = 2048;
// Lexicons whose word blocks fit in this many bytes are held in memory.
inline constexpr size_t MaxBodyInMemory = 16u << 20;

// Checks header values that the reader would otherwise trust; false: Status 0x10.
bool HeaderIsSound(const uint8_t* header);

// Hash table.
struct HashHit {
    bool found = false;
    bool single = false;
    bool nonexistent = false;
};
HashHit HashLookup(Session& s, const char* word, int length);
bool HashInsert(Session& s, const char* word, int length, const spell::FoundForm& form, bool single);
void HashStoreNonexistent(Session& s, const char* word, int length);
void ClearHash(Session& s);

// Form classes.
void DecodeFormClass(Session& s, int markPosition, int slot, uint16_t formIndex, bool forHash);
bool FormMeetsSubsets(const Session& s, uint8_t subsetFlags);

// Exact search.
int FindBlockRange(const Session& s, const char* key, int first, int last, int& count);
int SearchWord(Session& s, const char* word, int length);

}  // namespace pelmac
