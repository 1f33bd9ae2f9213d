// Adding strings to a suggestion list.
#include <cstring>

#include "spellutil.h"

namespace spell {

namespace {

// Entries compare by length and bytes, so a string that is not terminated at
// its length is never read past it.
bool SameEntry(const char* text, int16_t n, const char* buffer, int16_t bytes, int16_t offset)
{
    // The search for the terminator stops at the bytes in use, even if an entry lacked one.
    const size_t room = static_cast<size_t>(bytes - offset);
    const char* entry = buffer + offset;
    // Lengths are compared first, so "cat" does not match a stored "cats" and memcmp stays inside
    // the entry.
    return strnlen(entry, room) == static_cast<size_t>(n) && std::memcmp(entry, text, static_cast<size_t>(n)) == 0;
}

// Checks nothing itself: the caller must have made sure of a free offset slot and of n + 1 free
// bytes.
int Append(const char* text, int16_t n, int16_t& count, int16_t& bytes, char* buffer, int16_t* offsets)
{
    offsets[count] = bytes;
    ++count;
    std::memcpy(buffer + bytes, text, static_cast<size_t>(n));
    buffer[bytes + n] = '\0';
    // The terminator counts: after "cat" goes into an empty list, bytes is 4 and the next entry
    // starts there.
    bytes = static_cast<int16_t>(bytes + n + 1);
    return ListAdded;
}

}  // namespace

int AddSuggestion(const char* text, int16_t n, int16_t& count, int16_t& bytes, int16_t maxCount, int16_t capacity,
                  char* buffer, int16_t* offsets)
{
    // Using >= keeps a byte for the terminator. This test precedes the search, so a full list
    // answers ListFull even for a duplicate.
    if (n < 0 || count >= maxCount || n + bytes >= capacity) return ListFull;
    for (int i = 0; i < count; ++i)
        if (SameEntry(text, n, buffer, bytes, offsets[i])) return ListDuplicate;
    return Append(text, n, count, bytes, buffer, offsets);
}

int AddListEntry(const char* text, int16_t n, SuggestionList& list, uint8_t mode)
{
    if (n < 0 || list.Count >= list.MaxCount ||
        static_cast<uint16_t>(n + list.Bytes) >= static_cast<uint16_t>(list.Capacity))
        return ListFull;
    // Any other mode starts at Count and so skips the search. For an empty list DuplicatesLast
    // gives -1, which the loop raises to 0.
    const int from = mode == DuplicatesAny ? 0 : mode == DuplicatesLast ? list.Count - 1 : list.Count;
    for (int i = from < 0 ? 0 : from; i < list.Count; ++i)
        if (SameEntry(text, n, list.Buffer, list.Bytes, list.Offsets[i])) return ListDuplicate;
    return Append(text, n, list.Count, list.Bytes, list.Buffer, list.Offsets);
}

}  // namespace spell
