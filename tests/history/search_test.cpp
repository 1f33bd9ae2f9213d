// The record searches: word splits, key filters, scopes, the advanced grid
// as a model, and both searches run over a generated database of chosen
// records and a few hundred fillers.
#include "historyfixture.h"

#include "dialogs.h"
#include "history/Advancedsearch.h"
#include "history/History.h"
#include "history/Searchcondition.h"
#include "sound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace testsupport;

// GoogleTest finds PrintTo through the namespace of its argument. QString is a global type, so
// this function has to stay outside the unnamed namespace; inside it, failures would not print the
// text readably.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(SearchWords, BlanksTabsAndFullWidthBlanksSplit)
{
    // Runs of separators count as one, and separators at either end give no empty words. A text
    // made of separators alone therefore yields an empty list, the same as a null string.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("张 三丰"), {QStringLiteral("张"), QStringLiteral("三丰")}},
        {QStringLiteral("  北京\t\t东城区　某某路 "), {QStringLiteral("北京"), QStringLiteral("东城区"), QStringLiteral("某某路")}},
        {QStringLiteral("　　"), {}},
        {QStringLiteral(" \t "), {}},
        {QString(), {}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(SplitSearchWords(text), words) << text.toStdString();
    // No fixed limit: 40 words of 35 bytes each all count.
    QStringList many;
    // The letters repeat after 26 words, so word 26 equals word 0. The comparison thus also shows
    // that duplicates are kept, in their order.
    for (int i = 0; i < 40; ++i)
        many << QString(35, QChar(u'a' + i % 26));
    EXPECT_EQ(SplitSearchWords(many.join(u' ')), many);
}

TEST(SearchWords, OnlyTwoDoubleByteCharactersAreATwoCharacterName)
{
    EXPECT_TRUE(IsTwoCharacterName(QStringLiteral("张三")));
    EXPECT_EQ(TwoBlankName(QStringLiteral("张三")), QStringLiteral("张  三"));
    // "abcd" and "a中b" take four bytes in a double-byte code page, just like 张三, so a test by byte
    // length would accept them wrongly. Both characters have to be double-byte ones.
    for (const QString& s : {QStringLiteral("abcd"), QStringLiteral("a中b"), QStringLiteral("张三丰"), QStringLiteral("张"),
                             QStringLiteral("中a"), QStringLiteral("ab")})
        EXPECT_FALSE(IsTwoCharacterName(s)) << s.toStdString();
    SearchStatement st;
    // A name that is not a two-character name gets one condition. One that is gets a second
    // spelling with two blanks in the middle, which needs a parameter of its own.
    EXPECT_EQ(NameCondition(QStringLiteral("abcd"), st), QStringLiteral("姓名 LIKE :p1"));
    EXPECT_EQ(st.params().front().second.toString(), QStringLiteral("%abcd%"));
}

TEST(SearchScope, PeriodTextsGiveHalfOpenRanges)
{
    using R = std::optional<std::pair<QDate, QDate>>;
    // The second date is the first day after the period and is itself excluded. A read time at any
    // hour of the last day is therefore inside, and midnight of the next day is not.
    EXPECT_EQ(ScopeRange(QStringLiteral("2005")), (R{{QDate(2005, 1, 1), QDate(2006, 1, 1)}}));
    // The month after December has to carry into the next year.
    EXPECT_EQ(ScopeRange(QStringLiteral("2005-12")), (R{{QDate(2005, 12, 1), QDate(2006, 1, 1)}}));
    EXPECT_EQ(ScopeRange(QStringLiteral("2004-02-29")), (R{{QDate(2004, 2, 29), QDate(2004, 3, 1)}}));
    EXPECT_EQ(ScopeRange(QString()), R{});
    // A text that is neither a year, a month nor a day gives no range at all, rather than a guess
    // from its first characters.
    EXPECT_EQ(ScopeRange(QStringLiteral("20051")), R{});
}

TEST(SearchKeys, NameAndNumberFilters)
{
    using K = KeyOutcome;
    struct Case {
        QChar key;
        int length, selected;
        K::Kind kind;
        QChar replacement;
    };
    // The field holds 15 characters. A typed character replaces the selection, so a full field
    // still takes one when something is selected: the dot is refused at 15 with nothing selected
    // and replaced by the middle dot with 2 selected. Backspace (8) and Enter (13) pass even when
    // the field is full, and the pattern characters are refused at any length.
    const Case nameCases[] = {
        {u'.', 3, 0, K::Replace, QChar(0x00B7)}, {u'.', 15, 0, K::Refuse, {}},  {u'.', 15, 2, K::Replace, QChar(0x00B7)},
        {u'%', 0, 0, K::Refuse, {}},             {u'_', 0, 0, K::Refuse, {}},   {u'#', 0, 0, K::Refuse, {}},
        {QChar(8), 15, 0, K::Pass, {}},          {QChar(13), 15, 0, K::Pass, {}}, {u'张', 14, 0, K::Pass, {}},
        {u'张', 15, 0, K::Refuse, {}},           {u'张', 15, 1, K::Pass, {}},
    };
    for (const Case& c : nameCases) {
        const K out = NameKeyFilter(c.key, c.length, c.selected);
        EXPECT_EQ(out.kind, c.kind) << "name key " << int(c.key.unicode()) << " at " << c.length;
        EXPECT_EQ(out.replacement, c.replacement);
    }
    struct NumberCase {
        QChar key;
        bool scanned;
        int length;
        K::Kind kind;
    };
    // For chip cards digits, X and control keys such as paste (22) pass, and a small x is turned
    // into a capital. Scanned numbers also take letters; '{' is the character right after 'z' and
    // marks the end of that range. There X is accepted with 17 characters before it, as the 18th,
    // and refused with 16. Enter passes for chip cards and is refused for scanned ones.
    const NumberCase numberCases[] = {
        {u'7', false, 0, K::Pass},     {u'X', false, 3, K::Pass},     {u'x', false, 3, K::Replace},
        {u'.', false, 0, K::Refuse},   {u'a', false, 0, K::Refuse},   {QChar(13), false, 0, K::Pass},
        {QChar(22), false, 0, K::Pass}, {QChar(13), true, 0, K::Refuse}, {u'a', true, 0, K::Pass},
        {u'Z', true, 0, K::Pass},      {u'{', true, 0, K::Refuse},    {u'X', true, 16, K::Refuse},
        {u'x', true, 16, K::Refuse},   {u'X', true, 17, K::Pass},     {u'x', true, 17, K::Replace},
    };
    for (const NumberCase& c : numberCases)
        EXPECT_EQ(NumberKeyFilter(c.key, c.scanned, c.length, 0).kind, c.kind)
            << "number key " << int(c.key.unicode()) << (c.scanned ? " scanned" : " chip") << " at " << c.length;
}

// Types each character as a key press with its text.
void typeInto(QWidget* edit, const QString& text)
{
    for (const QChar c : text) {
        // Qt names letter keys by their capital, so the key code is upper-cased while the text
        // keeps the case that was typed. The filters can then tell x from X.
        QKeyEvent press(QEvent::KeyPress, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), Qt::NoModifier,
                        QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

AdvancedRow comparison(const QString& field, const QString& op, const QString& value)
{
    // The order is opening parentheses, field, operator, value, closing parentheses. A logical row
    // leaves field and value empty, so the operator is its sole content.
    return {QString(), field, op, value, QString()};
}

AdvancedRow logical(const QString& op)
{
    return {QString(), QString(), op, QString(), QString()};
}

TEST(AdvancedGridModel, RowsLimitsParenthesesAndDeletion)
{
    AdvancedGrid g;
    // A new grid already has one empty row. It counts as a row but not as a condition, and the
    // first add fills it instead of inserting behind it.
    ASSERT_EQ(g.rows().size(), 1u);
    EXPECT_FALSE(g.hasCondition());
    EXPECT_EQ(g.add(0, comparison(QStringLiteral("姓名"), QStringLiteral("="), QStringLiteral("a"))), 0); // fills the empty row
    EXPECT_EQ(g.add(0, logical(QStringLiteral("AND"))), 1);
    EXPECT_EQ(g.add(0, logical(QStringLiteral("OR"))), 1); // inserted after the current row
    EXPECT_EQ(g.rows()[2].op, QStringLiteral("AND"));
    // Three rows exist, so adding starts at 3 and stops at 16. The result is an optional row
    // index; the assertion tests that there is one, not its value.
    for (int i = 3; i < AdvancedGrid::MaxRows; ++i)
        ASSERT_TRUE(g.add(i - 1, logical(QStringLiteral("AND"))));
    // A full grid refuses the row with no index and stays unchanged.
    EXPECT_EQ(g.add(0, logical(QStringLiteral("AND"))), std::nullopt);
    EXPECT_EQ(g.rows().size(), 16u);

    // Opening parentheses gather on the first row of the range and closing ones on the last, up to
    // 8 on each. The ninth attempt must leave both texts as they are.
    for (int i = 0; i < AdvancedGrid::MaxParentheses; ++i)
        ASSERT_EQ(g.addParentheses(0, 2), AdvancedGrid::ParenthesesOutcome::Added);
    EXPECT_EQ(g.addParentheses(0, 2), AdvancedGrid::ParenthesesOutcome::TooMany);
    EXPECT_EQ(g.rows()[0].open, QString(8, u'('));
    EXPECT_EQ(g.rows()[2].close, QString(8, u')'));
    // Row 0 loses one of its 8 opening parentheses, while row 1 has no closing one to lose. The
    // two ends are handled independently, so the grid may now be unbalanced; that is found when
    // searching.
    g.removeParentheses(0, 1);
    EXPECT_EQ(g.rows()[0].open.size(), 7);
    EXPECT_EQ(g.rows()[1].close, QString());

    g.deleteRows(1, 2);
    EXPECT_EQ(g.rows().size(), 14u);
    // Deleting every row leaves one empty row behind, so callers can rely on row 0 being there.
    g.deleteRows(0, 14);
    ASSERT_EQ(g.rows().size(), 1u);
    EXPECT_EQ(g.rows()[0], AdvancedRow{});
    EXPECT_FALSE(g.hasCondition());
    // Parentheses need a row with an operator, and the empty row has none.
    EXPECT_EQ(g.addParentheses(0, 0), AdvancedGrid::ParenthesesOutcome::NoOperator);
}

TEST(AdvancedGridModel, ConditionsBindEveryValue)
{
    AdvancedGrid g;
    g.add(0, comparison(QStringLiteral("姓名"), QStringLiteral("<>"), QStringLiteral("张三")));
    g.add(0, logical(QStringLiteral("AND")));
    // The quote and the SQL words travel inside the bound value. The statement itself contains no
    // more than the placeholder :p3.
    g.add(1, comparison(QStringLiteral("住址"), QStringLiteral("LIKE"), QStringLiteral("x' OR 1=1 --")));
    g.add(2, logical(QStringLiteral("AND")));
    g.add(3, comparison(QStringLiteral("读证时间"), QStringLiteral(">"), QStringLiteral("2005-06-15")));
    SearchStatement st;
    // The name is compared in both spellings, and for <> the two are joined with AND: with OR,
    // each spelling would pass by differing from the other one. "After 2005-06-15" becomes "from
    // 2005-06-16 on", because a plain > with the date would also match later hours of the 15th.
    EXPECT_EQ(g.condition(st), QStringLiteral("(姓名 <> :p1 AND 姓名 <> :p2) AND 住址 LIKE :p3 AND 读证时间 >= :p4"));
    ASSERT_EQ(st.params().size(), 4);
    EXPECT_EQ(st.params()[0].second.toString(), QStringLiteral("张  三"));
    EXPECT_EQ(st.params()[2].second.toString(), QStringLiteral("%x' OR 1=1 --%"));
    EXPECT_EQ(st.params()[3].second.toDate(), QDate(2005, 6, 16));
}

// The chosen records; fillers are added on 2007-03-01.
class SearchTest : public HistoryTest {
protected:
    void SetUp() override
    {
        auto rec = [this](const char* time, const char* name, int sex, int nation, const char* birth, const char* address,
                          const char* code, int docType = 0) {
            StoredRecord r;
            r.readTime = QString::fromUtf8(time);
            r.name = QString::fromUtf8(name);
            r.sex = sex;
            r.nation = nation;
            r.birth = QString::fromUtf8(birth);
            r.address = QString::fromUtf8(address);
            r.code = QString::fromUtf8(code);
            r.docType = docType;
            addRecord(r);
        };
        // The read times sit on the edges of days, months and years: midnight of the 15th and
        // 16th, the last second of the 14th, the first moment of 2006 and the last second of 2004.
        // A range bound that is off by one shows up as a wrong name in the results, so keep these
        // times when changing the records.
        rec("2005-06-15 00:00:00", "张三", 1, 1, "1980-5-7", "北京市东城区某某路1号", "110101198005070011");
        rec("2005-06-15 12:00:00", "张  三", 0, 15, "1990-1-1", "湖南省张家界市永定区", "430802199001010022");
        rec("2005-06-16 00:00:00", "张三丰", 1, 1, "1975-3-3", "上海市浦东新区世纪大道", "31011519750303003X");
        rec("2005-06-14 23:59:59", "李四", 0, 1, "1980-5-6", "广东省广州市天河区100%路", "440106198005060044");
        rec("2006-01-01 00:00:00", "王五", 1, 15, "1980-5-8", "北京市海淀区_路", "110108198005080055");
        rec("2004-12-31 23:59:59", "赵六", 1, 2, "2000-2-29", "北京市东城区某某街", "110101200002290066");
        // This one is a scanned document and lives in the other table. Its address matches several
        // of the searches below, so it would appear there if the tables were mixed up.
        rec("2005-06-15 09:00:00", "护照甲", 1, 1, "1985-1-1", "北京市东城区", "G12345678", 3);
        // The fillers are later than every chosen record, so scopes and date limits before 2007
        // leave them out.
        addRecords(QDate(2007, 3, 1), 300);
    }

    void enter(int programType = 0, bool scanned = false)
    {
        // The search mode follows from the list that is open, so a records or scans group must be
        // opened before the search button is used. A failing ASSERT in here leaves this helper
        // alone; the calling test goes on.
        create(programType);
        if (scanned)
            form().OpenGroup(form().RecsOGroup);
        else
            form().RecsGroupOpen();
        ASSERT_EQ(form().ListMode, int(scanned ? ModeScans : ModeRecords));
        form().SearchToolButtonClick();
    }

    // Runs the search and gives the names found, in list order.
    QStringList names(bool advanced = false)
    {
        if (advanced)
            form().Button3Click();
        else
            form().ToSearch();
        // The list has to be filled completely before its rows are read. A search that is refused
        // also ends up here with no rows, which is why the tests check the status text to tell
        // "nothing asked" from "nothing found".
        EXPECT_TRUE(waitForFill());
        QStringList out;
        // The order is part of what the tests compare: the latest read time comes first, whatever
        // the order in which the records were added.
        for (int i = 0; i < form().ListItemCount(); ++i)
            out << form().GetItemData(i)->Cell(1);
        return out;
    }

    void tick(QCheckBox* box)
    {
        // setChecked does not emit clicked, so the handler that shows the matching edit is called
        // by hand.
        box->setChecked(true);
        form().SearchCriterionClick(box);
    }

    void scope(const QString& period)
    {
        // The entry is looked up by its period and not by its caption, since captions repeat: 01日
        // stands for both 2006-01-01 and 2007-03-01.
        QComboBox* c = form().SearchScopeComboBox;
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toString() == period)
                return c->setCurrentIndex(i);
        ADD_FAILURE() << "no scope " << period.toStdString();
    }

    void addRow(int field, const QString& op, const QString& value)
    {
        // The field is an index into the list: 0 read time, 1 name, 2 sex, 3 nation, 4 birth, 5
        // address, 6 number. The change handler must run before the value is entered, because it
        // decides which of the four value editors is shown.
        form().ComboBox1->setCurrentIndex(field);
        form().ComboBox1Change();
        form().ComboBox2->setCurrentText(op);
        // isVisibleTo asks whether the editor would be visible if the form were. isVisible would
        // be false for all of them while the form has not been shown.
        if (form().Edit1->isVisibleTo(&form()))
            form().Edit1->setText(value);
        else if (form().DatePicker->isVisibleTo(&form()))
            form().DatePicker->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
        else if (form().sexComboBox->isVisibleTo(&form()))
            form().sexComboBox->setCurrentText(value);
        else
            form().nationComboBox->setCurrentText(value);
        form().Button1Click();
    }
    void addLogical(const QString& op)
    {
        form().ComboBox3->setCurrentText(op);
        form().Button2Click();
    }
    void openAdvanced()
    {
        // Expects enter() to have run. The status text checked next proves that the form has
        // noticed the page change.
        form().SearchPage->setCurrentWidget(form().ComplexSearchGroup);
        ASSERT_EQ(form().StatusText(), QStringLiteral("高级查找就绪"));
    }
};

TEST_F(SearchTest, EntryAndExitOfTheRecordModes)
{
    enter();
    ASSERT_EQ(form().ListMode, int(ModeRecordSearch));
    EXPECT_TRUE(form().SearchPanel->isVisibleTo(&form()));
    EXPECT_FALSE(form().RecordsPage->isVisibleTo(&form()));
    EXPECT_FALSE(form().SearchToolButton->isVisible());
    EXPECT_FALSE(form().ExportToolButton->isEnabled());
    EXPECT_FALSE(form().DelToolButton->isEnabled());
    EXPECT_FALSE(form().PrintToolButton->isEnabled());
    EXPECT_TRUE(form().ToSearchButton->isEnabled());
    EXPECT_EQ(form().StatusText(), QStringLiteral("查找就绪"));
    EXPECT_EQ(form().ReturnToolButton->toolTip(), QStringLiteral("返回到历史记录浏览窗口"));
    EXPECT_EQ(form().Label2->text(), QStringLiteral("更多查找选项 >>"));
    EXPECT_FALSE(form().Panel4->isVisibleTo(&form()));
    form().Label2Click();
    EXPECT_TRUE(form().MoreOptionsShown);
    EXPECT_EQ(form().Label2->text(), QStringLiteral("更多查找选项 <<"));

    form().SearchToolButtonClick(); // in search mode: nothing
    EXPECT_EQ(form().ListMode, int(ModeRecordSearch));
    form().ReturnToolButtonClick();
    EXPECT_EQ(form().ListMode, int(ModeRecords));
    EXPECT_FALSE(form().SearchPanel->isVisibleTo(&form()));
    EXPECT_TRUE(form().RecordsPage->isVisibleTo(&form()));
    EXPECT_TRUE(form().SearchToolButton->isVisible());
    // Leaving the search folds the extra options again, so the next entry starts with them hidden.
    EXPECT_FALSE(form().MoreOptionsShown);

    // Entering again resets the criteria.
    tick(form().SearchNameCheckBox);
    // The box was ticked while the search was closed; entering has to clear it and hide its edit.
    form().SearchToolButtonClick();
    EXPECT_FALSE(form().SearchNameCheckBox->isChecked());
    EXPECT_FALSE(form().SearchNameEdit->isVisibleTo(&form()));
}

TEST_F(SearchTest, TheScopeListComesFromTheDayTable)
{
    enter();
    QStringList captions, periods;
    for (int i = 0; i < form().SearchScopeComboBox->count(); ++i) {
        captions << form().SearchScopeComboBox->itemText(i);
        periods << form().SearchScopeComboBox->itemData(i).toString();
    }
    // Years, months and days form one flat list, each year followed by its months and each month
    // by its days. A day with several records appears once, as 2005-06-15 does.
    EXPECT_EQ(captions, (QStringList{"所有历史记录", "2004年", "12月", "31日", "2005年", "06月", "14日", "15日", "16日",
                                     "2006年", "01月", "01日", "2007年", "03月", "01日"}));
    // Each entry carries its full period as data, in the form that ScopeRange reads. The caption
    // 31日 alone would not say which month is meant.
    EXPECT_EQ(periods, (QStringList{"", "2004", "2004-12", "2004-12-31", "2005", "2005-06", "2005-06-14", "2005-06-15",
                                    "2005-06-16", "2006", "2006-01", "2006-01-01", "2007", "2007-03", "2007-03-01"}));
    EXPECT_EQ(form().SearchScopeComboBox->currentIndex(), 0);
}

TEST_F(SearchTest, NamesWordsAndTheTwoCharacterName)
{
    enter();
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请选择查找选项!"));

    tick(form().SearchNameCheckBox);
    // Ordinary and full-width blanks both count as no input: the search is refused and the edit is
    // emptied.
    for (const QString& blank : {QStringLiteral("   "), QStringLiteral("　　")}) {
        form().SearchNameEdit->setText(blank);
        EXPECT_EQ(names(), QStringList());
        EXPECT_EQ(form().StatusText(), QStringLiteral("请填写查找的姓名!"));
        EXPECT_EQ(form().SearchNameEdit->text(), QString());
    }
    form().SearchNameEdit->setText(QStringLiteral(" 张三 "));
    // Three records match in three ways: 张三 itself, the spelling with two blanks, and 张三丰 because
    // the name may be part of a longer one.
    EXPECT_EQ(names(), (QStringList{"张三丰", "张  三", "张三"}));
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到3条证件记录"));
    form().SearchNameEdit->setText(QStringLiteral("三丰　张"));
    // Every word has to occur, in any order. 张  三 contains 张 but not 三丰, so it drops out.
    EXPECT_EQ(names(), QStringList{"张三丰"});
    EXPECT_NE(SearchCondition.indexOf(QStringLiteral("LIKE :p2")), -1);
    EXPECT_EQ(SearchCondition.indexOf(QStringLiteral("张")), -1); // values are parameters only

    form().SearchNameEdit->setText(QStringLiteral("无此人"));
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到0条证件记录"));
    EXPECT_TRUE(form().ToSearchButton->isEnabled());
}

TEST_F(SearchTest, AddressWordsWildcardsAndNumbers)
{
    enter();
    tick(form().SearchAddrCheckBox);
    form().SearchAddrEdit->setText(QStringLiteral("东城区 北京"));
    // Both words must occur but not in the typed order. The scanned document has such an address
    // too and stays out, as this search reads the chip card records.
    EXPECT_EQ(names(), (QStringList{"张三", "赵六"}));
    form().SearchAddrEdit->setText(QStringLiteral("100%路"));
    // The percent sign acts as a wildcard for any run of characters, and so it also matches the
    // percent sign stored in this address.
    EXPECT_EQ(names(), QStringList{"李四"});
    form().SearchAddrEdit->setText(QStringLiteral("海淀区_"));
    EXPECT_EQ(names(), QStringList{"王五"}); // _ is any one character
    form().SearchAddrEdit->setText(QStringLiteral("北京市_城区"));
    // The underscore stands for 东 here, so both 东城区 addresses match.
    EXPECT_EQ(names(), (QStringList{"张三", "赵六"}));
    form().SearchAddrEdit->setText(QStringLiteral("' OR ''='"));
    // The quotes are part of the value searched for. If they reached the statement as text, the
    // condition would hold for every record.
    EXPECT_EQ(names(), QStringList());

    // Once unticked, the address no longer takes part, although its edit still holds text;
    // otherwise the number search below would find nothing.
    form().SearchAddrCheckBox->setChecked(false);
    form().SearchCriterionClick(form().SearchAddrCheckBox);
    EXPECT_FALSE(form().SearchAddrEdit->isVisibleTo(&form()));
    tick(form().SearchCodeCheckBox);
    EXPECT_TRUE(form().SearchCodeEdit->isVisibleTo(&form()));
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请填写查找的证件号码!"));
    // setText bypasses the key filter that would turn x into X, so the small letter really reaches
    // the database.
    form().SearchCodeEdit->setText(QStringLiteral("003x"));
    EXPECT_EQ(names(), QStringList{"张三丰"}); // stored text compares without regard to case
}

TEST_F(SearchTest, SexNationBirthRangeAndScopes)
{
    enter();
    form().Label2Click();
    tick(form().SeachFolkCheckBox);
    form().SeachFolkComboBox->setCurrentText(QStringLiteral("土家"));
    EXPECT_EQ(names(), (QStringList{"王五", "张  三"}));
    // The typed text is matched to its list entry. The nation code is the index plus one: 土家 is
    // entry 14 and stored as 15.
    EXPECT_EQ(form().SeachFolkComboBox->currentIndex(), 14);
    // An unknown nation finds nothing, whereas a blank one is refused with a message.
    form().SeachFolkComboBox->setCurrentText(QStringLiteral("火星"));
    EXPECT_EQ(names(), QStringList());
    form().SeachFolkComboBox->setCurrentText(QString());
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请选择查找的民族!"));
    form().SeachFolkCheckBox->setChecked(false);
    form().SearchCriterionClick(form().SeachFolkCheckBox);

    tick(form().SeachBirthCheckBox);
    // Start and end are reversed and carry times of day that must not count. After the swap the
    // range runs from 05-06 to 05-08. 李四, born on 05-06, would be lost if the 01:00 were taken
    // seriously. 王五, born on 05-08, is in the range but was read in 2006, so the scope removes
    // him.
    form().SeachBirthStartDate->setDateTime(QDateTime(QDate(1980, 5, 8), QTime(23, 0)));
    form().SeachBirthEndDate->setDateTime(QDateTime(QDate(1980, 5, 6), QTime(1, 0)));
    scope(QStringLiteral("2005"));
    EXPECT_EQ(names(), (QStringList{"张三", "李四"})); // reversed range, both ends included
    tick(form().SeachSexCheckBox);
    form().SeachSexComboBox->setCurrentIndex(1);
    EXPECT_EQ(names(), QStringList{"张三"});
    // The click handler is not called here. The search looks at the boxes themselves, so unticking
    // is enough to drop both criteria: 张  三, with another sex and birth date, is found again
    // below.
    form().SeachSexCheckBox->setChecked(false);
    form().SeachBirthCheckBox->setChecked(false);

    // Scopes: midnight records belong to their own day, month and year.
    tick(form().SearchAddrCheckBox);
    // All six chosen chip card records have this character in their address and no filler has, so
    // the scope alone decides what is found.
    form().SearchAddrEdit->setText(QStringLiteral("市"));
    const std::vector<std::pair<QString, QStringList>> scopes = {
        {QStringLiteral("2005"), {"张三丰", "张  三", "张三", "李四"}},
        {QStringLiteral("2005-06"), {"张三丰", "张  三", "张三", "李四"}},
        {QStringLiteral("2005-06-15"), {"张  三", "张三"}},
        {QStringLiteral("2005-06-16"), {"张三丰"}},
        {QStringLiteral("2006"), {"王五"}},
        {QStringLiteral("2004-12-31"), {"赵六"}},
    };
    for (const auto& [period, expected] : scopes) {
        scope(period);
        EXPECT_EQ(names(), expected) << period.toStdString();
    }
    scope(QString());
    EXPECT_EQ(names().size(), 6);
    // No selected entry is different from the entry for all records: the search is refused.
    form().SearchScopeComboBox->setCurrentIndex(-1);
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请选择查找范围!"));
}

TEST_F(SearchTest, FillersAreFoundThroughTheListEngine)
{
    enter();
    tick(form().SearchAddrCheckBox);
    form().SearchAddrEdit->setText(QStringLiteral("住址"));
    const QStringList found = names();
    ASSERT_EQ(found.size(), 300);
    // The fillers share the word 住址, which no chosen record contains. The last one added comes
    // first, in line with the order of the other results.
    EXPECT_EQ(found.front(), QStringLiteral("人300"));
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到300条证件记录"));
    EXPECT_TRUE(form().ToSearchButton->isEnabled());
}

TEST_F(SearchTest, KeyFiltersOfTheEdits)
{
    // Has to exist before the first key is typed, so that each refused key is counted.
    systemlayer::RecordingSound sound;
    enter();
    tick(form().SearchNameCheckBox);
    form().SearchNameEdit->setFocus();
    typeInto(form().SearchNameEdit, QStringLiteral("A.b%c"));
    EXPECT_EQ(form().SearchNameEdit->text(), QStringLiteral("A·bc"));
    // The dot is replaced silently and the percent sign refused with a tone. In the number edit x
    // becomes X without a sound, while the dot and the letter add two tones to make three.
    EXPECT_EQ(sound.tones.size(), 1);
    tick(form().SearchCodeCheckBox);
    typeInto(form().SearchCodeEdit, QStringLiteral("12x.a"));
    EXPECT_EQ(form().SearchCodeEdit->text(), QStringLiteral("12X"));
    EXPECT_EQ(sound.tones.size(), 3);
}

TEST_F(SearchTest, AdvancedRowsFindTheirRecords)
{
    dialogs::RecordingDialogs dialogs;
    enter();
    openAdvanced();
    EXPECT_EQ(names(true), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请选择高级查找选项!"));

    addRow(2, QStringLiteral("="), QStringLiteral("男"));
    addLogical(QStringLiteral("AND"));
    addRow(3, QStringLiteral("="), QStringLiteral("汉"));
    EXPECT_EQ(form().grid->rowCount(), 3);
    // The grid's columns are 0 margin, 1 opening parentheses, 2 field, 3 operator, 4 value and 5
    // closing parentheses. 汉 in row 2 also shows that an added row becomes the current one, since
    // new rows go behind it.
    EXPECT_EQ(form().grid->item(2, 4)->text(), QStringLiteral("汉"));
    addLogical(QStringLiteral("AND"));
    addRow(0, QStringLiteral("<"), QStringLiteral("2007-01-01")); // without the fillers
    // Of the male records, 王五 and 赵六 have other nations, which leaves the two 汉 ones.
    EXPECT_EQ(names(true), (QStringList{"张三丰", "张三"}));
    EXPECT_TRUE(form().Button3->isEnabled());

    // (姓名 LIKE 张三 OR 民族 = 土家) AND 性别 = 男
    form().grid->selectAll();
    form().Button5Click();
    EXPECT_EQ(form().grid->rowCount(), 1);
    addRow(1, QStringLiteral("LIKE"), QStringLiteral("张三"));
    addLogical(QStringLiteral("OR"));
    addRow(3, QStringLiteral("="), QStringLiteral("土家"));
    form().grid->clearSelection();
    // The selected rows decide where the parentheses go: the first gets the opening one, the last
    // the closing one.
    form().grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 2, 5), true);
    form().Button8Click();
    EXPECT_EQ(form().grid->item(0, 1)->text(), QStringLiteral("("));
    EXPECT_EQ(form().grid->item(2, 5)->text(), QStringLiteral(")"));
    // The next row is inserted behind the current one, so the current cell is put on the last row;
    // otherwise AND could land inside the parentheses.
    form().grid->setCurrentCell(2, 1);
    addLogical(QStringLiteral("AND"));
    addRow(2, QStringLiteral("="), QStringLiteral("男"));
    // AND binds tighter than OR, so without the parentheses the sex would restrict 土家 alone. With
    // them it applies to both halves, and 张  三, who is not male, is left out.
    EXPECT_EQ(names(true), (QStringList{"王五", "张三丰", "张三"}));

    // Unbalanced, a logical operator first, NOT between comparisons.
    form().grid->clearSelection();
    // With row 2 selected alone, its closing parenthesis goes and the opening one in row 0 stays
    // behind.
    form().grid->setRangeSelected(QTableWidgetSelectionRange(2, 1, 2, 5), true);
    form().Button6Click();
    EXPECT_EQ(form().grid->item(2, 5)->text(), QString());
    EXPECT_EQ(names(true), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("查询条件不正确!"));
    // A failed search must release the button again, or the condition could not be corrected and
    // retried.
    EXPECT_TRUE(form().Button3->isEnabled());
    form().grid->selectAll();
    form().Button5Click();
    addLogical(QStringLiteral("AND"));
    addRow(2, QStringLiteral("="), QStringLiteral("男"));
    EXPECT_EQ(names(true), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("查询条件不正确!"));
    form().grid->selectAll();
    form().Button5Click();
    addRow(2, QStringLiteral("="), QStringLiteral("男"));
    addLogical(QStringLiteral("NOT"));
    addRow(3, QStringLiteral("="), QStringLiteral("汉"));
    EXPECT_EQ(names(true), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("查询条件不正确!"));
    // All these errors were reported in the status text; none of them opened a message box.
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST_F(SearchTest, AdvancedDatesAreHalfOpenDays)
{
    enter();
    openAdvanced();
    const std::vector<std::tuple<QString, QString, QStringList>> cases = {
        {QStringLiteral("="), QStringLiteral("2005-06-15"), {"张  三", "张三"}},
        {QStringLiteral(">"), QStringLiteral("2005-06-15"), {}}, // from 2005-06-16 00:00 on, checked below
        {QStringLiteral("<"), QStringLiteral("2005-06-15"), {"李四", "赵六"}},
    };
    for (const auto& [op, day, expected] : cases) {
        // Selecting everything and deleting brings the grid back to its single empty row, so each
        // case starts from nothing.
        form().grid->selectAll();
        form().Button5Click();
        addRow(0, op, day);
        const QStringList found = names(true);
        if (op == QStringLiteral(">")) {
            // These are the 300 fillers, 张三丰 at midnight on the 16th and 王五 in 2006. 张三 and 张  三,
            // read during the 15th, do not count as later.
            EXPECT_EQ(found.size(), 302);
            EXPECT_TRUE(found.contains(QStringLiteral("张三丰")));
            EXPECT_FALSE(found.contains(QStringLiteral("张三")));
        } else {
            EXPECT_EQ(found, expected) << op.toStdString();
        }
    }
    form().grid->selectAll();
    form().Button5Click();
    // The birth date is stored as 2000-2-29 and entered with padding, so the two must be compared
    // as dates and not as texts.
    addRow(4, QStringLiteral("="), QStringLiteral("2000-02-29"));
    EXPECT_EQ(names(true), QStringList{"赵六"});
    form().grid->selectAll();
    form().Button5Click();
    addRow(1, QStringLiteral("<>"), QStringLiteral("张三"));
    addLogical(QStringLiteral("AND"));
    addRow(5, QStringLiteral("LIKE"), QStringLiteral("市"));
    // Both spellings of 张三 are excluded, while 张三丰 remains, as <> compares whole names. The
    // address condition keeps the fillers out.
    EXPECT_EQ(names(true), (QStringList{"王五", "张三丰", "李四", "赵六"}));
}

TEST_F(SearchTest, AdvancedRowsMoveByDraggingTheirMargin)
{
    enter();
    // The drag works with real cell positions, so the form has to be shown and laid out.
    form().show();
    openAdvanced();
    addRow(1, QStringLiteral("="), QStringLiteral("张三丰"));
    addRow(1, QStringLiteral("="), QStringLiteral("李四"));
    addLogical(QStringLiteral("OR"));
    QTableWidget* grid = form().grid;
    const auto ops = [grid] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, 3)->text() + grid->item(r, 4)->text();
        return out;
    };
    ASSERT_EQ(ops(), (QStringList{"=张三丰", "=李四", "OR"}));
    // Pressed in a cell of the row, moved and released over another row.
    const auto drag = [grid](int fromRow, int column, int toRow) {
        // Item views receive their mouse events on the viewport, and visualRect gives positions in
        // its coordinates.
        QWidget* port = grid->viewport();
        const QPoint from = grid->visualRect(grid->model()->index(fromRow, column)).center();
        const QPoint to = grid->visualRect(grid->model()->index(toRow, column)).center();
        const auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, port->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The pointer passes a halfway point before the target, as in a real drag. In a move event
        // no button changes, so the left button is reported as held and not as pressed.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };

    // Up: the operator between the two names, and the search finds both.
    drag(2, 0, 1);
    EXPECT_EQ(ops(), (QStringList{"=张三丰", "OR", "=李四"}));
    // The selection follows the moved row to its new place.
    EXPECT_EQ(form().SelectedGridRows(), std::make_pair(1, 1));
    EXPECT_EQ(names(true), (QStringList{"张三丰", "李四"}));

    // Down: the rows between move up by one.
    drag(0, 0, 2);
    EXPECT_EQ(ops(), (QStringList{"OR", "=李四", "=张三丰"}));
    // A press in a value cell selects rows and moves none.
    drag(0, 3, 2);
    EXPECT_EQ(ops(), (QStringList{"OR", "=李四", "=张三丰"}));
    EXPECT_EQ(form().SelectedGridRows(), std::make_pair(0, 2));
    form().hide();
}

TEST_F(SearchTest, AdvancedLimitsShowTheirMessages)
{
    dialogs::RecordingDialogs dialogs;
    enter();
    openAdvanced();
    addRow(2, QStringLiteral("="), QStringLiteral("男"));
    // The comparison above filled the empty row, so 15 more make 16 and no message appears yet.
    for (int i = 1; i < 16; ++i)
        addLogical(QStringLiteral("AND"));
    EXPECT_EQ(form().grid->rowCount(), 16);
    EXPECT_TRUE(dialogs.requests.isEmpty());
    addLogical(QStringLiteral("AND"));
    addRow(1, QStringLiteral("="), QStringLiteral("x"));
    EXPECT_EQ(form().grid->rowCount(), 16);
    // A logical row and a comparison are refused alike, each with its own message box, and the row
    // count does not change.
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("最多只能添加16行条件和逻辑运算!"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));

    form().grid->clearSelection();
    // One row may carry both ends of the parentheses, so first and last row of the range are the
    // same here.
    form().grid->setRangeSelected(QTableWidgetSelectionRange(3, 1, 3, 5), true);
    for (int i = 0; i < 8; ++i)
        form().Button8Click();
    EXPECT_EQ(form().grid->item(3, 1)->text(), QStringLiteral("(((((((("));
    form().Button8Click();
    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(dialogs.requests[2].text, QStringLiteral("括号最多不能超过8层"));
    form().Button6Click();
    EXPECT_EQ(form().grid->item(3, 1)->text(), QStringLiteral("((((((("));

    // A text column without a value adds nothing.
    form().grid->selectAll();
    form().Button5Click();
    addRow(5, QStringLiteral("="), QString());
    // The one row is the empty one left after deleting, so the search has no condition and is
    // refused.
    EXPECT_EQ(form().grid->rowCount(), 1);
    EXPECT_EQ(form().grid->item(0, 3)->text(), QString());
    EXPECT_EQ(names(true), QStringList());
    EXPECT_EQ(form().StatusText(), QStringLiteral("请选择高级查找选项!"));
}

TEST_F(SearchTest, ScannedDocumentsAreSearchedInTheirTable)
{
    enter(2, true);
    ASSERT_EQ(form().ListMode, int(ModeScanSearch));
    QStringList captions;
    for (int i = 0; i < form().SearchScopeComboBox->count(); ++i)
        captions << form().SearchScopeComboBox->itemText(i);
    // The scopes come from the scanned documents' own days. None of the chip card days appears,
    // not even those of the fillers.
    EXPECT_EQ(captions, (QStringList{"所有历史记录", "2005年", "06月", "15日"}));
    tick(form().SearchAddrCheckBox);
    form().SearchAddrEdit->setText(QStringLiteral("东城区"));
    EXPECT_EQ(names(), QStringList{"护照甲"});
    // A scanned number takes letters; X only as the 18th character.
    tick(form().SearchCodeCheckBox);
    typeInto(form().SearchCodeEdit, QStringLiteral("g12X"));
    // The small g is accepted and left as typed. X is refused because it would be the 4th
    // character.
    EXPECT_EQ(form().SearchCodeEdit->text(), QStringLiteral("g12"));
    // Address and number are both ticked and must both match; g12 finds G12345678 because case
    // does not count.
    EXPECT_EQ(names(), QStringList{"护照甲"});

    openAdvanced();
    addRow(6, QStringLiteral("LIKE"), QStringLiteral("G123"));
    EXPECT_EQ(names(true), QStringList{"护照甲"});
    // The way back leads to the list the search was entered from, here the scans and not the chip
    // card records.
    form().ReturnToolButtonClick();
    EXPECT_EQ(form().ListMode, int(ModeScans));
}

} // namespace
