// Lexicon reading: the session's loaded sections, the hash table and the
// exact block search. The file format is in format.h.
#pragma once

#include <cstdint>
#include <vector>

#include "compound/compound.h"
#include "format.h"
#include "spellsession.h"
#include "suggest/work.h"

namespace pelmac {

// A word block as the exact search reads it, decoded once: the records in
// block order, their letters in one buffer. Only blocks that read cleanly,
// in order, and whose restart jumps land where reading on would go are kept.
struct DecodedRecord {
    uint64_t head;      // the first 8 letters, big-endian, zero-filled: orders most pairs alone
    uint32_t text;      // offset of the letters in DecodedBlock::letters
    uint8_t length;
    uint8_t mark;
    uint16_t form;
    uint32_t mask[2];   // the capitals the record marks
};
struct DecodedBlock {
    enum : uint8_t { Unread, Decoded, AsItStands };  // AsItStands: scanned by the reader each time
    uint8_t state = Unread;
    std::vector<DecodedRecord> records;
    std::vector<char> letters;
};

// Every word of a lexicon whose blocks all decode, with the records the exact
// search matches for it, found by running that search once per word. A word
// that is in no record matches nothing.
struct WordIndex {
    enum : uint8_t { Unbuilt, Built, Refused };
    // A slot. A short word with one match that needs no capital mask keeps
    // its letters and that match in the slot, so that one cache line answers
    // it; any other word's slot points at its data: the letters, then per
    // match its form (2 bytes, little-endian), mark (1) and capital mask (8).
    struct Slot {
        uint16_t tag;    // the hash's high half
        uint8_t length;  // 0: empty
        uint8_t count;   // matches; NoMatch: the search finds nothing
        uint8_t inlined; // the letters and the match are here
        uint8_t mark;    // inlined: the match
        uint16_t form;
        union {
            char letters[8];  // inlined
            uint32_t data;    // else: offset in data
        };
    };
    static constexpr uint8_t NoMatch = 0xFF;
    static constexpr size_t MatchSize = 11;
    static constexpr int InlineLetters = 8;
    uint8_t state = Unbuilt;
    std::vector<Slot> slots;
    std::vector<uint8_t> data;
    std::vector<const DecodedRecord*>* capture = nullptr;  // while building: where the search puts its matches
};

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
    std::vector<DecodedBlock> decoded;  // per block, filled as the search meets them
    size_t decodedBytes = 0;
    std::vector<uint32_t> keyValues;    // each block key as a big-endian number of KeyLength bytes
    WordIndex index;
    std::vector<spell::FoundForm> plainForms;  // per form index - 1: its decoding (search.cpp)
    // Per byte, for the class table, ignore character, language and option
    // below: what the tokeniser asks of it and the byte lowered (check.cpp).
    const uint32_t* letterKindsOf = nullptr;
    char letterKindsIgnore = 0;
    int16_t letterKindsLanguage = -1;
    bool letterKindsPlainDiaeresis = false;
    uint64_t letterTable[256] = {};
    uint16_t blockNumber = lexicon::NoBlock;
    uint16_t headerBlocks = 0;
    uint16_t tailSkip = 0;
    int16_t wordCount = 0;              // forms collected by the last search
    bool singleForm = false;
    suggest::Work suggest;              // the suggestion run of commands 100 and 101
};

// Loads everything after the header (file positioned after it). 0 or 8 with
// Status bits set; a failed load is cleaned up by the close.
int LoadLexicon(Session& s, const uint8_t* header, spell::SpellRequestBlock& block);

inline constexpr uint32_t TooLong = 0xFFFFFFFFu;
inline constexpr size_t MaxExpansion = 2048;
// Lexicons whose word blocks fit in this many bytes are held in memory.
inline constexpr size_t MaxBodyInMemory = 16u << 20;
// Lexicons of at most this many block bytes get a word index.
inline constexpr size_t MaxIndexedBody = 4u << 20;
// The decoded blocks are dropped together when they outgrow this.
inline constexpr size_t MaxDecodedBytes = 32u << 20;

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
// Builds the word index on first use; true when the search answers from it.
bool PrepareWordIndex(Session& s);
inline bool WordIndexReady(Session& s) { return s.index.state == WordIndex::Built || PrepareWordIndex(s); }

// A decoded word record, for the scans other than the exact search.
struct BlockRecord {
    const char* word;       // lower case
    int length;
    int kept;               // characters kept from the word before
    uint16_t form;          // form index, 1-based
    int mark;
    bool restart;           // owns the next restart entry (version 6)
    const uint32_t* mask;   // own capital marks
};
enum class RecordStep { Next, Jump, Stop };
class RecordVisitor {
public:
    virtual RecordStep Visit(const BlockRecord& record) = 0;

protected:
    ~RecordVisitor() = default;
};
// Hands the records of block n to the visitor in order; a Jump from a
// restart word goes on at the next restart point. -1: the block could not
// be read or is corrupt; 0: its end; 1: the visitor stopped.
int VisitBlock(Session& s, int n, RecordVisitor& visitor);

}  // namespace pelmac
