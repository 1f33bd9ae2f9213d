#include <gtest/gtest.h>

#include "spellutil.h"

using namespace spell;

// Built as Tovrin builds the utility module: without the Cyrillic table.
TEST(TovrinClassTables, HaveNoCyrillicTable)
{
    EXPECT_EQ(CharClassTableFor(2), nullptr);
    EXPECT_EQ(CyrillicClassTable(), nullptr);
    EXPECT_NE(CharClassTableFor(4), nullptr);
    EXPECT_EQ(CharClassTableFor(4), CharClassTableFor(18));
    EXPECT_NE(CharClassTableFor(0), nullptr);
}
