// Tovrin carries no Cyrillic table: language 2 has no class table here.
#include "spellutil.h"

namespace spell {

CharClassTable CyrillicClassTable()
{
    return nullptr;
}

}  // namespace spell
