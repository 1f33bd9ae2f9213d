#include "pelmac.h"

using namespace spell;

// No command can open a session yet: every call is answered as one that
// arrives without an open session.
extern "C" int32_t Lxspl(const char* /*word*/, SpellRequestBlock* block)
{
    if (!block) return ResultError;
    block->Detail = DetailNotOpen;
    block->ShapeCode = 0;
    block->OptionStatus = 0;
    block->Result = ResultError;
    return ResultError;
}

extern "C" int32_t Lxpd(void)
{
    return 0;
}
