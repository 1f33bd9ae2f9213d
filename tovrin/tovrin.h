#pragma once
// libtovrin.so: the Hungarian and Polish engine that Pelmac loads for its
// languages 4 and 18. It serves the same request block as Pelmac.
#include <stdint.h>

#include "spellblock.h"

extern "C" {

// Runs block->Command for `word`; answers the block's result codes.
__attribute__((visibility("default"))) int32_t Lxhu(spell::SpellRequestBlock* block, const char* word);
}
