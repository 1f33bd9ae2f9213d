#pragma once
// libtovrin.so: the Hungarian and Polish engine that Pelmac loads for its
// languages 4 and 18. It serves the same request block as Pelmac.
// Plain C: the header reads the same as C11 and as C++.
#include <stdint.h>

#include "spellblock.h"

#ifdef __cplusplus
extern "C" {
#endif

// Runs block->Command for `word`; answers the block's result codes.
__attribute__((visibility("default"))) int32_t Lxhu(SPELL_REQUEST_BLOCK* block, const char* word);

#ifdef __cplusplus
}
#endif
