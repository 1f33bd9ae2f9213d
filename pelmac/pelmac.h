#pragma once
// libpelmac.so: the spelling checker. Every command goes through the caller's
// request block (spellblock.h); the answer is the block's result code.
// Plain C: the header reads the same as C11 and as C++.
#include <stdint.h>

#include "spellblock.h"

#ifdef __cplusplus
extern "C" {
#endif

// Runs block->Command for `word` (a token of at most 64 bytes; null or empty
// uses block->Word). A null block gives 8.
//
// Open (command 1) gives 8 with these Status bits when it refuses:
// StatusHashMemoryRefused the block's HashMemory is neither 0 nor 4 * 2^k up
// to 131,072; StatusOpenFailed the lexicon file or the language module cannot
// be opened (or a path text has no NUL); StatusReadFailed, StatusBadHeader,
// StatusLanguageMismatch, StatusNoMemory as named. Close (command 2) of a block
// without a session of ours only clears StatusSessionOpen and gives 0.
__attribute__((visibility("default"))) int32_t Lxspl(const char* word, SPELL_REQUEST_BLOCK* block);

// Reads nothing and returns 0.
__attribute__((visibility("default"))) int32_t Lxpd(void);

#ifdef __cplusplus
}
#endif
