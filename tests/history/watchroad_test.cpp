// The watch lists through the history window: the group, an import by the
// toolbar command, the tree, the page bar, the search panel and the photo
// of a listed person.
#include "historyfixture.h"

#include "connection.h"
#include "dialogs.h"
#include "history/Blphotoform.h"
#include "history/History.h"
#include "jpeg.h"
#include "listing/Virtuallistview.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "watchfolder.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTreeWidget>

using namespace testsupport;

namespace {

// Works the history form through its own widgets. openAndImport creates the form, opens the
// watch-list group and triggers the import; choose picks a list in the tree; press, enterPage and
// search use the page bar and the search panel. Each of these waits for the list to fill before it
// returns, so a test can read the model, the status and the page text straight after. Expected
// rows follow from SamplePerson and from the rule that odd persons have a photo.
const QString List = QStringLiteral("测试名单");

// Keeps what the tests compare: the texts of the status signal in statuses, and in dialogs_ the
// dialogs asked for along with the paths that answer them.
class WatchRoadTest : public HistoryTest {
protected:
    void SetUp() override
    {
        // The photo form is later expected to take exactly this size, 60 x 80, when person 1 is
        // opened.
        QImage face(60, 80, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        portrait_ = jpeg::encode(face, 90);
    }

    // Opens the watch-list group and imports rows made-up people, the odd
    // ones with a photo (person 1 a real portrait).
    void openAndImport(qint64 rows)
    {
        create();
        // Connected after create(), which makes the form, and before the group opens, so that the
        // group's own text is the first one collected.
        QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                         [this](const QString& t) { statuses << t; });
        form().OpenGroup(form().BlackListGroup);
        WatchFolder folder;
        folder.rows = rows;
        folder.photo = [this](qint64 i) {
            // Person 1 is tested first because 1 is odd too: 1 gets the portrait, 3 and 5 a sample
            // photo, 2 and 4 nothing.
            return i == 1 ? portrait_ : i % 2 ? SamplePhoto(i, 300) : QByteArray();
        };
        // Queued before the trigger, because the import command asks for its folder while it runs
        // and takes this path as the answer.
        dialogs_.paths << WriteWatchFolder(inst.file(QStringLiteral("in")), folder);
        form().ImportToolButton->trigger();
        ASSERT_TRUE(waitForFill());
    }

    // Looks through the top-level nodes for the exact text and gives null when there is none;
    // choose() checks for that.
    QTreeWidgetItem* node(const QString& text)
    {
        const auto found = form().BlacklistTree->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The assertions leave this helper, not the test that called it. The first one keeps a null
    // node from reaching setCurrentItem.
    void choose(const QString& list)
    {
        QTreeWidgetItem* n = node(list);
        ASSERT_NE(n, nullptr) << list.toStdString();
        form().BlacklistTree->setCurrentItem(n);
        ASSERT_TRUE(waitForFill());
    }
    QStringList treeTexts()
    {
        QStringList texts;
        for (int i = 0; i < form().BlacklistTree->topLevelItemCount(); ++i)
            texts << form().BlacklistTree->topLevelItem(i)->text(0);
        return texts;
    }
    // The cast is not checked: it holds as long as the list view is given a RecordListModel.
    RecordListModel& model() { return *static_cast<RecordListModel*>(form().RecsListView->model()); }
    // Person i as the list shows the row: name, ID, remark, photo mark.
    static QStringList shown(qint64 i) { return SamplePerson(i) << (i % 2 ? "有" : "无"); }
    // Joins the two halves of the bar: "1" and "/3" read "1/3". A cleared bar gives an empty
    // string.
    QString pageText() { return form().EditPage->text() + form().lPageCount->text(); }
    void press(QToolButton* button)
    {
        button->click();
        ASSERT_TRUE(waitForFill());
    }
    // Setting the text does not submit it; Return does. The key is sent straight to the field, so
    // the window needs no keyboard focus.
    void enterPage(const QString& text)
    {
        form().EditPage->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form().EditPage, &enter);
        ASSERT_TRUE(waitForFill());
    }
    // What the search command does on entering the watch-list search.
    void enterSearch()
    {
        // These steps are done by hand, without the command, so a change in how the window enters
        // this search has to be repeated here.
        form().ListMode = ModeWatchListSearch;
        form().BlacklistTree->setVisible(false);
        form().Panel11->setVisible(true);
        form().LoadWatchListFields();
        form().SecachBlBtn->setEnabled(true);
    }
    void search(const QString& column, const QString& value)
    {
        // The column comes first because it decides which input is in use: the photo combo for 照片,
        // the text field for the others.
        form().SearchComboBox->setCurrentText(column);
        if (column == QStringLiteral("照片"))
            form().PhotoComboBox->setCurrentText(value);
        else
            form().SearchEdit->setText(value);
        // Emptied just before the click, so statuses.first() is the first text this search sets.
        statuses.clear();
        form().SecachBlBtn->click();
        ASSERT_TRUE(waitForFill());
    }

    // A look at the window as the user sees it: WATCHROAD_SHOT=folder
    // gets <folder>/<name>.png.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("WATCHROAD_SHOT");
        if (folder.isEmpty())
            return;
        // Reached just when the variable is set. Selecting row 0 changes the selection and may
        // change the status, so tests call this where neither is checked afterwards without being
        // set anew.
        form().resize(806, 559);
        form().show();
        form().RecsListView->selectRow(0);
        QApplication::processEvents();
        EXPECT_TRUE(form().grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }

    dialogs::RecordingDialogs dialogs_;
    QByteArray portrait_;
    QStringList statuses;
};

TEST_F(WatchRoadTest, AnImportThroughTheWindowIsListedAndPagedByHundreds)
{
    openAndImport(250);
    EXPECT_EQ(form().ListMode, int(ModeWatchList));
    // Guards the index below. The number of progress texts is left open, hence a minimum and not
    // an exact count.
    ASSERT_GE(statuses.size(), 4);
    EXPECT_EQ(statuses[0], QStringLiteral("核查名单记录"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在导入...")));
    // The text ends in a time that differs from run to run, so its fixed beginning is looked for,
    // and it must come up exactly once.
    EXPECT_TRUE(statuses.filter(QStringLiteral("导入完成!总导入时间：")).size() == 1) << statuses.join('\n').toStdString();
    // Null means that no wait cursor is left behind by the import.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(dialogs_.requests.size(), 1);
    EXPECT_EQ(dialogs_.requests[0].text, QStringLiteral("请选择准备导入的核查名单目录"));
    EXPECT_TRUE(dialogs_.messages().isEmpty()) << dialogs_.messages().join('\n').toStdString();
    // Every table of the list database is a node; the new list among them.
    EXPECT_EQ(treeTexts(), database::tableNames(DatabaseConnectionString(QStringLiteral("KvoDL.mdb"))));
    EXPECT_TRUE(treeTexts().contains(List));
    // isVisibleTo tells whether the panel would show along with the form, so the answer holds even
    // while the form itself is hidden.
    EXPECT_TRUE(form().Panel15->isVisibleTo(&form()));

    choose(List);
    EXPECT_EQ(form().StatusText(), QStringLiteral("“测试名单”共有250条核查名单记录"));
    EXPECT_EQ(pageText(), QStringLiteral("1/3"));
    ASSERT_EQ(form().ListItemCount(), 100);
    EXPECT_EQ(model().rowTexts(0), shown(1));
    EXPECT_EQ(model().rowTexts(99), shown(100));

    shoot(QStringLiteral("list"));

    // The page commands, each with the page it shows and its first row.
    struct Step {
        std::function<void()> act;
        QString page;
        qint64 first;
        int rows;
    };
    // The steps run in this order and each starts from the page the one before left. After "4" is
    // refused the list still starts at 101, where ButtonP had put it.
    const Step steps[] = {
        {[&] { press(form().ButtonE); }, "3/3", 201, 50},
        {[&] { press(form().ButtonN); }, "3/3", 201, 50}, // past the last page: nothing
        {[&] { press(form().ButtonP); }, "2/3", 101, 100},
        {[&] { enterPage("4"); }, "4/3", 101, 100}, // out of range: the text stays, the page too
        {[&] { enterPage("0"); }, "0/3", 101, 100},
        {[&] { enterPage("x"); }, "x/3", 101, 100},
        {[&] { enterPage("3"); }, "3/3", 201, 50},
        {[&] { press(form().ButtonF); }, "1/3", 1, 100},
        {[&] { press(form().ButtonP); }, "1/3", 1, 100}, // before the first page: nothing
        {[&] { press(form().ButtonN); }, "2/3", 101, 100},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(pageText(), s.page);
        ASSERT_EQ(form().ListItemCount(), s.rows) << s.page.toStdString();
        EXPECT_EQ(model().rowTexts(0), shown(s.first)) << s.page.toStdString();
    }

    // The selection counts from the page's first row.
    form().RecsListView->selectRow(4);
    // Page 2 starts at record 101, so the row with index 4 is record 101 + 4 = 105.
    EXPECT_EQ(form().StatusText(), QStringLiteral("“测试名单”共有250条核查名单记录，第105条记录"));

    // Without a selected list the page bar does nothing.
    form().BlacklistTree->clearSelection();
    // With a list selected this would have gone on to 3/3.
    press(form().ButtonN);
    EXPECT_EQ(pageText(), QStringLiteral("2/3"));
}

TEST_F(WatchRoadTest, TheListedPersonsPhotoOpensFromItsRow)
{
    openAndImport(3);
    choose(List);
    form().RecsListView->selectRow(0);
    form().OnItemDbClick();
    EXPECT_TRUE(BLPhotoForm->isVisible());
    EXPECT_EQ(BLPhotoForm->size(), QSize(60, 80));
    BLPhotoForm->hide();
    // Person 2 came without a photo: nothing opens.
    form().RecsListView->selectRow(1);
    form().OnItemDbClick();
    EXPECT_FALSE(BLPhotoForm->isVisible());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(WatchRoadTest, TheSearchPanelFindsByTextOrPhotoAndPagesTheResult)
{
    openAndImport(250);
    choose(List);
    enterSearch();
    // Until a search has run there is no result to page through, so the bar is hidden; it is back
    // after the first search that finds rows.
    EXPECT_FALSE(form().Panel15->isVisibleTo(&form()));
    // The list chosen in the tree is carried over into the search panel.
    EXPECT_EQ(form().SearchBLComboBox->currentText(), List);
    QStringList columns;
    for (int i = 0; i < form().SearchComboBox->count(); ++i)
        columns << form().SearchComboBox->itemText(i);
    // 序号 is missing on purpose: the row number is not offered as a search column.
    EXPECT_EQ(columns, (QStringList{"姓名", "公民身份号码", "备注", "照片"}));
    EXPECT_TRUE(form().SearchEdit->isVisibleTo(&form()));
    form().SearchComboBox->setCurrentText(QStringLiteral("照片"));
    EXPECT_TRUE(form().PhotoComboBox->isVisibleTo(&form()));
    EXPECT_FALSE(form().SearchEdit->isVisibleTo(&form()));

    // An empty condition is turned down before any search: the hint is the sole status, without
    // the 正在查找... of a real run.
    search(QStringLiteral("姓名"), QString());
    EXPECT_EQ(statuses, QStringList{QStringLiteral("请填写查找的条件!")});
    EXPECT_EQ(form().ListItemCount(), 0);

    // 备注1, 备注10..19 and 备注100..199: 111 rows, page 2 holds the last 11.
    search(QStringLiteral("备注"), QStringLiteral("备注1"));
    EXPECT_EQ(statuses.first(), QStringLiteral("正在查找..."));
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到111条核查名单记录"));
    EXPECT_EQ(pageText(), QStringLiteral("1/2"));
    EXPECT_TRUE(form().Panel15->isVisibleTo(&form()));
    ASSERT_EQ(form().ListItemCount(), 100);
    EXPECT_EQ(model().rowTexts(0), shown(1));
    EXPECT_EQ(model().rowTexts(1), shown(10));
    press(form().ButtonN);
    EXPECT_EQ(pageText(), QStringLiteral("2/2"));
    ASSERT_EQ(form().ListItemCount(), 11);
    // Page 1 took 1, 10 to 19 and 100 to 188, which makes 1 + 10 + 89 = 100 rows, so page 2 starts
    // at 189.
    EXPECT_EQ(model().rowTexts(0), shown(189));
    EXPECT_EQ(model().rowTexts(10), shown(199));
    shoot(QStringLiteral("search"));
    EXPECT_TRUE(form().SecachBlBtn->isEnabled());

    // The result's pages come from the search run, whatever the combos show since.
    form().SearchComboBox->setCurrentText(QStringLiteral("姓名"));
    // Row 1 of the result is person 10; in the plain list it would be person 2, so this tells the
    // two apart.
    press(form().ButtonF);
    EXPECT_EQ(model().rowTexts(1), shown(10));

    // 250 rows split evenly: the 125 odd persons have a photo and the 125 even ones have none. In
    // both results the next row is two persons further on.
    for (const auto& [choice, first] : {std::pair{"有", 1}, std::pair{"无", 2}}) {
        search(QStringLiteral("照片"), QString::fromUtf8(choice));
        EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到125条核查名单记录")) << choice;
        EXPECT_EQ(pageText(), QStringLiteral("1/2"));
        ASSERT_EQ(form().ListItemCount(), 100);
        EXPECT_EQ(model().rowTexts(0), shown(first));
        EXPECT_EQ(model().rowTexts(1), shown(first + 2));
    }

    // Nothing found: an empty list, a cleared bar and the button back.
    search(QStringLiteral("公民身份号码"), QStringLiteral("no such"));
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到0条核查名单记录"));
    EXPECT_EQ(form().ListItemCount(), 0);
    EXPECT_EQ(pageText(), QString());
    EXPECT_TRUE(form().SecachBlBtn->isEnabled());
    EXPECT_TRUE(dialogs_.messages().isEmpty()) << dialogs_.messages().join('\n').toStdString();
}

TEST_F(WatchRoadTest, AListDatabaseWithoutTablesGivesAnEmptyTreeAndNoPageBar)
{
    const QString kvodl = DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
    for (const QString& table : database::tableNames(kvodl)) {
        database::Query q(kvodl);
        q.setSql(QStringLiteral("DROP TABLE [%1]").arg(table));
        q.execSql();
    }
    // Created after the tables are dropped, so the form meets the empty database from the start.
    create();
    form().OpenGroup(form().BlackListGroup);
    EXPECT_EQ(form().ListMode, int(ModeWatchList));
    EXPECT_EQ(form().BlacklistTree->topLevelItemCount(), 0);
    EXPECT_FALSE(form().Panel15->isVisibleTo(&form()));
    // Importing must stay possible here, as it is the way to get a first list.
    EXPECT_TRUE(form().ImportToolButton->isEnabled());
}

} // namespace
