#include "tovrin.h"

using namespace spell;

// The engine serves no command yet: every request is one it does not support.
extern "C" int32_t Lxhu(SpellRequestBlock* block, const char* /*word*/)
{
    if (block) block->Result = ResultNotFound;
    return ResultNotFound;
}
