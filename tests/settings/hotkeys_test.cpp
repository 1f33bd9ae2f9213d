// The key page and its stored form [Key]: every modifier with every key
// saved and loaded again, the special names, and the refusals of the load.
#include "settingsfixture.h"

#include "typing/Hookkeys.h"

#include <QSet>

using testsupport::Settings;

namespace {

// Fixes the section to [Key], so the tests below name just the entry whose stored text they check.
// Loading, saving and the dialog itself come from the fixture.
class HotKeys : public Settings {
public:
    QString key(const QString& name) const { return ini(QStringLiteral("Key"), name); }
};

TEST(HookKeyNames, NinetyTwoNamesInBoxOrderWithTheirCodes)
{
    // The box holds one item more than the name table: "无" at index 0, then the 92 names. An
    // item's index is therefore its table position plus one.
    const QStringList keys = KeyBoxItems();
    ASSERT_EQ(keys.size(), 93);
    EXPECT_EQ(keys[0], QStringLiteral("无"));
    EXPECT_EQ(keys[5], QStringLiteral("F5"));
    EXPECT_EQ(keys.indexOf(QStringLiteral("+{小}")), 91);
    EXPECT_EQ(keys.last(), QStringLiteral(".{小}"));
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 93);
    // A set drops duplicates, so 92 entries show that no two names share a code. A shared code
    // would make the lookup from code to name ambiguous.
    QSet<int> codes;
    for (const HookKeyName& k : HookKeyNames)
        codes.insert(k.code);
    EXPECT_EQ(codes.size(), 92);
    // The two minus keys have different codes and stay apart by the {小} suffix. The last two codes
    // are in no table entry and must give "无".
    const std::pair<int, const char*> named[] = {{0x90, "NUM"},  {0xDC, "\\"},   {0x6D, "-{小}"}, {0xBD, "-"},
                                                 {0x20, "SPACE"}, {0x28, "D-ARR"}, {0x07, "无"},    {0x5B, "无"}};
    for (const auto& [code, name] : named)
        EXPECT_EQ(KeyNameOfCode(code), QString::fromUtf8(name)) << code;
    EXPECT_EQ(ModifierBoxItems(), QStringList({"无", "ALT", "CTRL", "SHIFT"}));
    // Only 0 to 3 are modifiers, so 7 falls back to "无".
    EXPECT_EQ(ModifierNameOf(7), QStringLiteral("无"));
}

TEST_F(HotKeys, EveryModifierWithEveryKeyComesBack)
{
    const auto rows = d().HotKeyRows();
    // Four modifiers times 93 key items give 372 pairs. Each round puts one pair into each row, so
    // far fewer saves than pairs are needed.
    const int combinations = 4 * 93;
    for (int first = 0; first < combinations; first += int(rows.size())) {
        QList<std::pair<int, int>> set;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The remainder wraps the last round to the first pairs once they run out. Pair 98,
            // for example, is modifier 98 / 93 = 1 and key 98 % 93 = 5, which is ALT with F5.
            const int n = (first + int(r)) % combinations;
            set.append({n / 93, n % 93});
            rows[r].modifier->setCurrentIndex(n / 93);
            rows[r].keyBox->setCurrentIndex(n % 93);
        }
        ASSERT_TRUE(form().SaveHotKeySettings());
        // Moves each row to ALT with the first key, so that a load that changed nothing could not
        // pass by finding the saved values still in the boxes.
        for (const auto& row : rows) {
            row.modifier->setCurrentIndex(1);
            row.keyBox->setCurrentIndex(1);
        }
        form().LoadHotKeySettings();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto [m, k] = set[qsizetype(r)];
            // A row without a key is stored as "无" and loads with both at "无".
            EXPECT_EQ(rows[r].modifier->currentIndex(), k == 0 ? 0 : m) << m << ' ' << k;
            EXPECT_EQ(rows[r].keyBox->currentIndex(), k) << m << ' ' << k;
        }
    }
}

TEST_F(HotKeys, StoredFormsOfTheSpecialKeys)
{
    // In "SHIFT++{小}" the first plus separates and the second belongs to the key name. The last
    // case picks CTRL without a key, and the modifier is dropped from the stored text.
    const struct { int row, modifier; const char* key; const char* stored; } cases[] = {
        {0, 0, "+{小}", "+{小}"}, {1, 3, "+{小}", "SHIFT++{小}"}, {2, 2, "-{小}", "CTRL+-{小}"},
        {3, 1, "\\", "ALT+\\"},   {4, 0, "SPACE", "SPACE"},       {5, 2, "无", "无"},
    };
    const auto rows = d().HotKeyRows();
    for (const auto& c : cases) {
        rows[std::size_t(c.row)].modifier->setCurrentIndex(c.modifier);
        rows[std::size_t(c.row)].keyBox->setCurrentText(QString::fromUtf8(c.key));
    }
    // No selection is saved as -1 rather than as 0, which would mean the first item.
    d().ComboBox5->setCurrentIndex(-1);
    ASSERT_TRUE(form().SaveHotKeySettings());
    for (const auto& c : cases)
        EXPECT_EQ(key(QString::fromLatin1(rows[std::size_t(c.row)].key)), QString::fromUtf8(c.stored));
    EXPECT_EQ(key(QStringLiteral("NationalityFormat")), QStringLiteral("-1"));
    EXPECT_EQ(profile::keys(inst.file(QStringLiteral("schema.ini")), QStringLiteral("Key")),
              QStringList({"NAME", "SEX", "NATIONALITY", "BIRTHDAY", "ADDRESS", "IDCODE", "AGENCY", "EXPIRE", "EXPIREBEGIN",
                           "EXPIREEND", "PHOTO", "DateFormat", "ExpireFormat", "SexFormat", "NationalityFormat", "NameFormat",
                           "AddressFormat", "NewAddress", "CodeFormat", "AgencyFormat"}));
}

TEST_F(HotKeys, ValuesTheBoxesDoNotListLeaveThem)
{
    const auto rows = d().HotKeyRows();
    // SHIFT and item 7 are the starting state, so a 3 or a 7 among the expected values below marks
    // a box that the load left alone.
    for (const auto& row : rows) {
        row.modifier->setCurrentIndex(3);
        row.keyBox->setCurrentIndex(7);
    }
    d().CheckBox9->setChecked(true);
    load(QStringLiteral("[Key]\nNAME=ctrl+f5\nSEX=CTRL+\nNATIONALITY=+\nBIRTHDAY=无\nADDRESS=F9\nIDCODE=HYPER+F2\n"
                        "ComboBox1=3\nDateFormat=4\nSexFormat=9\n"));
    const struct { int row, modifier, key; } expected[] = {
        {0, 3, 7},  // matches no item: both kept
        {1, 2, 7},  // the modifier alone
        {2, 0, 7},  // a "+" only at the start is a key name, which no item has
        {3, 0, 0},  // 无
        {4, 0, 9},  // a key alone
        {5, 3, 2},  // an unknown modifier leaves that box
        {6, 0, 7},  // missing: modifier to 无, the key kept
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rows[std::size_t(e.row)].modifier->currentIndex(), e.modifier) << rows[std::size_t(e.row)].key;
        EXPECT_EQ(rows[std::size_t(e.row)].keyBox->currentIndex(), e.key) << rows[std::size_t(e.row)].key;
    }
    // The index comes from DateFormat=4. The entry named ComboBox1 is not read, or the index would
    // be 3.
    EXPECT_EQ(d().ComboBox1->currentIndex(), 4);
    // SexFormat=9 lies past the last item and clears the selection.
    EXPECT_EQ(d().ComboBox4->currentIndex(), -1);
    EXPECT_EQ(d().ComboBox2->currentIndex(), 0); // missing formats: the first item
    EXPECT_FALSE(d().CheckBox9->isChecked());
}

} // namespace
