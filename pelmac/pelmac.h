#pragma once
// libpelmac.so: the spelling checker. Every command goes through the caller's
// request block (spellblock.h); the answer is the block's result code.
#include <stdint.h>

#include "spellblock.h"

extern "C" {

// Runs block->Command for `word` (a token of at most 64 bytes; null or empty
// uses block->Word). A null block gives 8.
__attribute__((visibility("default"))) int32_t Lxspl(const char* word, spell::SpellRequestBlock* block);

// Reads nothing and returns 0.
__attribute__((visibility("default"))) int32_t Lxpd(void);
}
