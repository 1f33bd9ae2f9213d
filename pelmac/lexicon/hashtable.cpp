// The lexicon hash table: a cache of word forms in front of the block search.
// A slot: bit 31 touched, 30-20 form index (0: known not to exist), 19 single
// form, 18-15 length mod 16, 14-0 check value.
//
// Check value and length alone let two words share an entry, and the cache
// must never answer otherwise than the search. Each slot therefore carries the
// fingerprint of the word that put it there; entries read from the file have
// none until a search confirms them, and until then a hit on them is a miss.
#include <algorithm>

#include "lexicon.h"
#include "spellutil.h"

namespace pelmac {

using namespace spell;

namespace {

constexpr uint32_t Touched = 0x80000000u;
constexpr uint32_t Single = 0x00080000u;

uint32_t FormOf(uint32_t slot) { return slot >> 20 & 0x7FF; }

uint32_t Fingerprint(const char* word, int length)
{
    uint32_t h = 2166136261u;
    for (int i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(word[i])) * 16777619u;
    return h | 1;
}
bool Matches(uint32_t slot, uint32_t check, int length)
{
    return (slot & 0x7FFF) == check && ((slot >> 15) & 0xF) == static_cast<uint32_t>(length & 0xF);
}

// The probe sequence of a word: start at its hash, a step that grows by
// twice the low byte of its check value.
class Probe {
public:
    Probe(const Session& s, const char* word, int length)
    {
        uint16_t check = 0, hash = 0;
        HashWord(word, 0, static_cast<int16_t>(length - 1), check, hash);
        check_ = check;
        k_ = check & 0xFF;
        mask_ = static_cast<uint32_t>(s.SlotCount - 1);
        count_ = s.SlotCount;
        slot_ = hash & mask_;
        step_ = 3 - k_;
    }
    uint32_t slot() const { return slot_; }
    uint32_t check() const { return check_; }
    void next()
    {
        step_ += 2 * k_;
        if (step_ == count_) step_ += 2 * k_;
        slot_ = static_cast<uint32_t>(static_cast<int>(slot_) + step_) & mask_;
    }

private:
    uint32_t check_, mask_, slot_;
    int k_, step_, count_;
};

}  // namespace

HashHit HashLookup(Session& s, const char* word, int length)
{
    HashHit hit;
    if (s.SlotCount <= 0 || length <= 0) return hit;
    Probe probe(s, word, length);
    const uint32_t print = Fingerprint(word, length);
    const int formClasses = s.lexicon.FormClassesSize / lexicon::FormClassSize;
    for (int i = 0; i <= s.MaxProbes; ++i, probe.next()) {
        uint32_t& slot = s.slots[probe.slot()];
        const uint32_t owner = s.prints[probe.slot()];
        if (Matches(slot, probe.check(), length) && owner != 0 && owner != print) continue;  // another word's
        if (Matches(slot, probe.check(), length) && owner == 0) {
            s.check.FormCount = 0;  // unconfirmed: the search answers
            return hit;
        }
        if (Matches(slot, probe.check(), length)) {
            const uint32_t form = FormOf(slot);
            if (form == 0) {
                slot |= Touched;
                hit.found = hit.nonexistent = true;
                s.check.FormCount = 0;
                return hit;
            }
            if (form > static_cast<uint32_t>(formClasses)) break;  // a stale or corrupt entry: let the search answer
            if (s.check.FormCount >= MaxForms) break;
            const int at = s.check.FormCount;
            DecodeFormClass(s, 0, at, static_cast<uint16_t>(form), true);
            if (!FormMeetsSubsets(s, s.forms[at].SubsetFlags)) break;
            ++s.check.FormCount;
            slot |= Touched;
            if (slot & Single) {
                hit.single = true;
                break;
            }
        }
    }
    hit.found = s.check.FormCount > 0;
    return hit;
}

bool HashInsert(Session& s, const char* word, int length, const FoundForm& form, bool single)
{
    if (s.SlotCount <= 0 || length <= 0 || form.CaseClass == CaseMixed) return false;
    Probe probe(s, word, length);
    const uint32_t print = Fingerprint(word, length);
    uint32_t* candidate = nullptr;
    uint32_t* last = nullptr;
    for (int i = 0; i <= s.MaxProbes; ++i, probe.next()) {
        uint32_t& slot = s.slots[probe.slot()];
        uint32_t& owner = s.prints[probe.slot()];
        last = &slot;
        if (Matches(slot, probe.check(), length) && slot != 0 && (owner == 0 || owner == print)) {
            slot |= Touched;
            if (FormOf(slot) == form.FormIndex) {
                // The search has confirmed the entry for this word.
                owner = print;
                if (single) slot |= Single;
                return false;
            }
            continue;
        }
        if (!candidate && !(slot & Touched)) candidate = &slot;
        if (slot == 0) break;
    }
    uint32_t* target = candidate ? candidate : last;
    if (!candidate && (*target & Touched)) {
        *target &= ~Touched;  // second chance
        return false;
    }
    *target = Touched | static_cast<uint32_t>(form.FormIndex & 0x7FF) << 20 | (single ? Single : 0) |
              static_cast<uint32_t>(length & 0xF) << 15 | probe.check();
    s.prints[static_cast<size_t>(target - s.slots.data())] = print;
    return true;
}

void HashStoreNonexistent(Session& s, const char* word, int length)
{
    FoundForm none{};
    HashInsert(s, word, length, none, true);
}

void ClearHash(Session& s)
{
    std::fill(s.slots.begin(), s.slots.end(), 0u);
    std::fill(s.prints.begin(), s.prints.end(), 0u);
}

}  // namespace pelmac
