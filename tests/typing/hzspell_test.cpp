/*
 * Checks the spelling of GBK text in pinyin at three levels: names as they are typed, the raw
 * conversion with its first letters, and the table beneath. The table gives each two-byte code a
 * number into the syllable list, with 0 for a code that has no syllable. The last test generates
 * the table again and compares it with the committed source.
 */
#include "typing/Hzspell.h"

#include "gbk_qt.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace {

std::string gbkOf(const QString& text)
{
    return gbk::encode(text).toStdString();
}

// Each lead byte owns 191 entries, for trail bytes 0x40 to 0xFE. Lead 0x81 with trail 0x40 is
// entry 0; 0xB0 with 0xA1 is 47 * 191 + 97 = 9074.
int indexOf(int lead, int trail)
{
    return (lead - 0x81) * 191 + (trail - 0x40);
}

} // namespace

TEST(HzSpell, NamesAsTyped)
{
    struct Case { const char16_t* name; const char* typed; };
    // Each character has one fixed reading whatever its neighbours, so 曾 is Ceng and 单 is Dan even
    // in a name. The ü of 吕 and 女 is written v.
    const Case cases[] = {
        {u"张三丰", "Zhang San Feng"},
        {u"欧阳娜娜", "Ou Yang Na Na"},
        {u"吕女士", "Lv Nv Shi"},
        {u"略虐绿", "Lue Nue Lv"},
        {u"长重行乐曾单", "Zhang Zhong Hang Le Ceng Dan"},
        {u"买买提·艾力", "Mai Mai Ti Ai Li"},
        {u"", ""},
        {u"AB 12", "A B 1 2"},
        {u"ab-c.d", "A B - C . D"},
        {u"ＡＢ１２ｘ", "A B 1 2 X"},
        {u"⑿Ⅻ", "12 12"},
        {u"αΩ", "A O"},
        {u"王、李", "Wang Li"},
        {u"（）［］", "( ) [ ]"},
        {u"，。；", ""},
        {u"a'b,c/d;e=f\\g_h`i{j}k|l~m", "A B C D E F G H I J K L M"},
        {u"\uFA0E", ""}, // row 0xFE
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(NameToPinyin(gbkOf(name)), c.typed) << name.toStdString();
    }
    // The row 0xFE case really is in row 0xFE.
    EXPECT_EQ(gbkOf(QString::fromUtf16(u"\uFA0E")), "\xFE\x42");
}

TEST(HzSpell, MalformedGbkBytes)
{
    struct Case { std::string bytes; const char* full; };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xD51a"
    // would be read as one escape.
    const Case cases[] = {
        {"\xD5\xC5\xD5", "zhang"},       // lead byte at the end stands alone
        {"\xD5" "1a", "a"},              // a lead byte takes the byte after it
        {"\xFF\xA1" "b", "b"},
        {"\xD5\xFF", ""},
        {"\x80" "c", "c"},
        {std::string("\xA3\x41", 2), ""}, // full-width row below 0xA1
    };
    for (const Case& c : cases)
        EXPECT_EQ(THzSpell::PyOfHz(c.bytes), c.full);
}

TEST(HzSpell, FirstLetters)
{
    EXPECT_EQ(THzSpell::PyHeadOfHz(gbkOf(QStringLiteral("张三丰"))), "zsf");
    // Only the first character of each spelling is kept, so ⑿, spelled 12, gives 1, and Latin
    // letters keep their case.
    EXPECT_EQ(THzSpell::PyHeadOfHz(gbkOf(QStringLiteral("买·提AB⑿"))), "mtAB1");
    EXPECT_EQ(GetHzPyHead(gbkOf(QStringLiteral("·"))), "");
    EXPECT_EQ(GetHzPyHead(gbkOf(QStringLiteral("欧"))), "o");
}

TEST(HzSpell, PropertiesFollowHzText)
{
    THzSpell spell;
    spell.setHzText(gbkOf(QStringLiteral("张三")));
    EXPECT_EQ(spell.HzSpell(), "zhang san");
    EXPECT_EQ(spell.PyHead(), "zs");
    // The second text must replace both results, so a spelling kept from the first would show
    // here.
    spell.setHzText(gbkOf(QStringLiteral("李四")));
    EXPECT_EQ(spell.HzSpell(), "li si");
    EXPECT_EQ(spell.PyHead(), "ls");
}

TEST(HzSpellTable, SyllablesAreOrderedLowerCaseWords)
{
    EXPECT_TRUE(PyMusicCode[0].empty());
    for (int i = 1; i <= PyMusicCount; ++i) {
        const std::string_view s = PyMusicCode[i];
        EXPECT_TRUE(s.size() >= 1 && s.size() <= 6) << s;
        EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << s;
        if (i > 1) {
            // Strictly ascending order also rules out duplicate syllables.
            EXPECT_LT(PyMusicCode[i - 1], s);
        }
    }
}

TEST(HzSpellTable, CoversGb2312AndLeavesSymbolsBlank)
{
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned short entry = PyCodeIndex[indexOf(lead, trail)];
            // The entry is used as a position in the syllable list, so a larger one would read
            // past its end.
            ASSERT_LE(entry, PyMusicCount);
            // The GB2312 characters fill rows 0xB0 to 0xF7 from trail 0xA1 on, except that row
            // 0xD7 ends at 0xF9.
            const bool gb2312 = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && !(lead == 0xD7 && trail > 0xF9);
            if (gb2312) {
                EXPECT_NE(entry, 0) << std::hex << lead << trail;
            }
            if ((lead >= 0xA1 && lead <= 0xA9) || lead == 0xFE || trail == 0x7F) {
                EXPECT_EQ(entry, 0) << std::hex << lead << trail;
            }
        }
    }
}

TEST(HzSpellTable, CommittedTableMatchesGenerator)
{
    testsupport::TempDir dir;
    const QString out = dir.file("HzspellTable.cpp");
    const QString source = testsupport::sourceDir();
    QProcess gen;
    gen.start("python3", {source + "/scripts/gen_pinyin_table.py", "--output", out});
    // Also fails when python3 cannot be started, not only after the 120 seconds.
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    QFile committed(source + "/quillor/typing/HzspellTable.cpp");
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    // Compared as a plain condition, so a difference prints the hint and not two whole files.
    EXPECT_TRUE(committed.readAll() == dir.read("HzspellTable.cpp"))
        << "quillor/typing/HzspellTable.cpp is out of date: run scripts/gen_pinyin_table.py";
}
