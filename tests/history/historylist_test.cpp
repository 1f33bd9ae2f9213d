// The history list on the window: attaching a day, the fill's batches and
// status texts, stopping it, a failing value, the column sort and the
// command state of each mode.
#include "historyfixture.h"

#include "dialogs.h"
#include "history/Blphotoform.h"
#include "history/History.h"
#include "jpeg.h"
#include "reading/Forms.h"
#include "listing/Listviewfill.h"
#include "listing/Virtuallistview.h"
#include "query.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

using namespace testsupport;

namespace {

// Tests come to a filled list in two ways: openDay goes through the tree as a user does,
// attachSearch hands over a query directly. Both leave the fill's texts in statuses once connect
// has been called.
class HistoryListTest : public HistoryTest {
protected:
    // The connection is made after the group is opened, so statuses begins with the texts of the
    // day itself.
    void openDay(int records)
    {
        addRecords(QDate(2024, 5, 6), records);
        create();
        form().RecsGroupOpen();
        connect();
        pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    }
    void connect()
    {
        QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                         [this](const QString& text) { statuses << text; });
    }
    // A query on the records in number order, handed to the list as a search result.
    void attachSearch(const QString& sql)
    {
        auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q->setSql(sql);
        q->open();
        // The old rows go before the mode changes, and the mode is set before LayoutColumns, which
        // chooses the columns by it. The query is open by then and its ownership passes to the
        // window.
        form().ClearVirtualList();
        form().ListMode = ModeRecordSearch;
        form().LayoutColumns();
        form().AttachRecordset(std::move(q));
    }
    // The cells come in the list's present order, so the result shows the effect of a sort. The
    // cast is needed because form() is not const.
    QStringList column(int cell) const
    {
        QStringList out;
        for (const auto& item : const_cast<HistoryListTest*>(this)->form().ItemList)
            out << item->Cell(cell);
        return out;
    }
    QStringList statuses;
};

// The viewport as the list draws it, or as the style draws it (its delegate,
// the application's style for the row panels and the view's own grid). The
// style sheet is set again either way, so that both are laid out alike.
QImage drawing(QTableView& view, bool byStyle)
{
    // The sheet comes off first, because a widget with a style sheet reports a wrapping style and
    // not the one that was set on it.
    const QString sheet = view.styleSheet();
    view.setStyleSheet(QString());
    QStyle* own = view.style();
    // Null puts the view back on the application's style.
    if (byStyle)
        view.setStyle(nullptr);
    view.setStyleSheet(sheet);
    // Polishing and layout are carried out by posted events, so they have to run before the
    // picture is taken.
    QCoreApplication::processEvents();
    // The view does not own its delegate, so this one has to live until the list's own is put
    // back.
    QStyledItemDelegate styles;
    QAbstractItemDelegate* ownDelegate = view.itemDelegate();
    if (byStyle) {
        view.setItemDelegate(&styles);
        view.setShowGrid(true);
    }
    const QImage image = view.viewport()->grab().toImage();
    // The list normally runs without the view's grid, so off is the state to return to.
    view.setShowGrid(false);
    view.setItemDelegate(ownDelegate);
    view.setStyleSheet(QString());
    // A view that had no style of its own gets null again instead of a fixed pointer to the
    // application's style.
    view.setStyle(own == QApplication::style() ? nullptr : own);
    view.setStyleSheet(sheet);
    QCoreApplication::processEvents();
    return image;
}

int differingPixels(const QImage& a, const QImage& b)
{
    // One common format makes the pixel values comparable. Both pictures must have the same size,
    // since the loops run over the first and read the second at the same places.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            n += x.pixel(col, row) != y.pixel(col, row);
    return n;
}

TEST_F(HistoryListTest, ADayOf2500RecordsGivesTwoProgressTextsThenTheCount)
{
    openDay(2500);
    // The batches are of 1000: the first two are announced, while the remaining 500 records are
    // covered by the closing text, which repeats the opening one.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("2024年05月06日共有2500条证件记录"),
                                     QStringLiteral("共2500条证件历史记录,正在载入第0到1000条记录"),
                                     QStringLiteral("共2500条证件历史记录,正在载入第1000到2000条记录"),
                                     QStringLiteral("2024年05月06日共有2500条证件记录")}));
    EXPECT_EQ(form().ListItemCount(), 2500);
    // A child counts as visible only when its window is, so the check has meaning only for a
    // window that has been shown.
    EXPECT_TRUE(form().RecsListView->isVisible() || !form().isVisible());
    EXPECT_TRUE(form().RecsListView->isEnabled());
    EXPECT_TRUE(form().ToolBar1->isEnabled());
    // Newest first, every row formatted once.
    EXPECT_EQ(form().ItemList.front()->Cell(1), QStringLiteral("人2500"));
    // The oldest record is the first one made, one second after 08:00:00.
    EXPECT_EQ(form().ItemList.back()->Cell(0), QStringLiteral("2024-05-06 08:00:01"));
    for (const auto& item : form().ItemList)
        ASSERT_TRUE(item->Loaded);
    // The view shows the cells of the column map (0-4 by default).
    auto* model = static_cast<RecordListModel*>(form().RecsListView->model());
    // Record 2500 lies 2500 seconds after 08:00:00, which is 41 minutes 40 seconds. The codes 1
    // and 1 appear as 男 and 汉, and the birth date loses its time of day.
    EXPECT_EQ(model->rowTexts(0), (QStringList{"2024-05-06 08:41:40", "人2500", "男", "汉", "1980-05-07"}));
    EXPECT_EQ(form().ListColumnCaption(1), QStringLiteral("姓名"));
}

TEST_F(HistoryListTest, ExactlyOneBatchAndAnEmptyResult)
{
    openDay(1000);
    // A result that fits one batch has no progress text. The opening text is skipped by mid(1),
    // leaving the closing one.
    EXPECT_EQ(statuses.mid(1), (QStringList{QStringLiteral("2024年05月06日共有1000条证件记录")}));

    statuses.clear();
    attachSearch(QStringLiteral("SELECT * FROM KvoTable WHERE 姓名 = 'nobody'"));
    ASSERT_TRUE(waitForFill());
    // A search without hits says nothing, yet the commands must be released as after any other
    // fill.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(form().ListItemCount(), 0);
    EXPECT_TRUE(form().ToolBar1->isEnabled());
    EXPECT_TRUE(form().Button3->isEnabled());
}

TEST_F(HistoryListTest, AStopDuringTheSecondBatchFinishesItAndEndsOnce)
{
    addRecords(QDate(2024, 5, 6), 2500);
    create();
    int done = 0;
    bool stopAsked = false;
    auto* model = form().RecsListView->model();
    // Row 1999 is the last of the second batch. The null check keeps the slot from using a thread
    // pointer that is already gone.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &form(), [&](const QModelIndex&, int, int last) {
        // The second batch has raised the count and is about to be formatted.
        if (last == 1999 && form().FillThread) {
            // This only sets a flag on the thread; the batch in hand is still carried out to its
            // end.
            form().FillThread->requestInterruption();
            stopAsked = true;
        }
    });
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(), [this](const QString& t) { statuses << t; });
    attachSearch(QStringLiteral("SELECT * FROM KvoTable ORDER BY 编号"));
    // Kept aside, because StopFill sets the window's pointer to null while the test still asks
    // this thread object for its result.
    ListViewFillThread* fill = form().FillThread;
    ASSERT_NE(fill, nullptr);
    // The signal comes from the fill's thread and is delivered through the window's event loop, so
    // done cannot rise before the test waits again.
    QObject::connect(fill, &QThread::finished, &form(), [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return stopAsked; }));
    // The caller's stop: it waits, carrying out what the thread hands over.
    form().StopFill();
    EXPECT_EQ(form().FillThread, nullptr);
    EXPECT_TRUE(fill->Completed());
    // Two whole batches are shown and the last 500 records are left out.
    EXPECT_EQ(form().ListItemCount(), 2000);
    EXPECT_TRUE(form().ItemList[1999]->Loaded);
    // ItemList has an entry for every record from the start; the number of rows shown is kept
    // apart from it. So index 2000 can be read although its batch never ran.
    EXPECT_FALSE(form().ItemList[2000]->Loaded);
    EXPECT_EQ(statuses.last(), QStringLiteral("共2500条证件历史记录,正在载入第1000到2000条记录"));
    EXPECT_TRUE(form().ToolBar1->isEnabled());
    // The thread's own end comes later and changes nothing.
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(form().ListItemCount(), 2000);
}

TEST_F(HistoryListTest, ABadValueKeepsTheRowsBeforeItAndSaysTheLoadFailed)
{
    // A fill of batches on its thread, and a result of one batch filled at once.
    struct Case {
        // The number of records the query returns: above 1000 the fill runs in batches, at 600 it
        // is done in one go.
        int rows;
        int bad; // the record number whose read time is no date
        QStringList statuses;
        // The row count is raised before a batch is formatted, so a failure inside the batch
        // leaves all its rows counted: 2000 for record 1501, 600 for record 301.
        int shown;
    };
    const Case cases[] = {
        {2500, 1501, {QStringLiteral("共2500条证件历史记录,正在载入第0到1000条记录"), QStringLiteral("载入失败!")}, 2000},
        {600, 301, {QStringLiteral("载入失败!")}, 600},
    };
    // Inserted in order into an empty table, so a record's 编号 equals the number in its name.
    addRecords(QDate(2024, 5, 6), 2500);
    create();
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(), [this](const QString& t) { statuses << t; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        statuses.clear();
        // The stored rows stay as they are; the query alone puts a text that is no date in place
        // of one record's read time.
        attachSearch(QStringLiteral("SELECT 编号, CASE WHEN 编号 = %1 THEN 'no date' ELSE 读证时间 END AS 读证时间, "
                                    "姓名, 性别, 民族, 出生日期, 住址, 公民身份号码, 签发机关, 有效开始日期, 有效结束日期 "
                                    "FROM KvoTable WHERE 编号 <= %2 ORDER BY 编号")
                         .arg(c.bad)
                         .arg(c.rows));
        ASSERT_TRUE(waitForFill());
        // For 2500 records the second batch is never announced: it fails first, and the failure
        // text takes the place of its progress text.
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(form().ListItemCount(), c.shown);
        // Indexes start at 0. With bad = 1501 the last good record is number 1500 at index 1499,
        // and the failing one is at index 1500.
        EXPECT_TRUE(form().ItemList[c.bad - 2]->Loaded);
        EXPECT_EQ(form().ItemList[c.bad - 2]->Cell(1), QStringLiteral("人%1").arg(c.bad - 1));
        EXPECT_FALSE(form().ItemList[c.bad - 1]->Loaded);
        // Formatting stops at the failing value, so the rest of its batch stays unloaded up to the
        // last row shown.
        EXPECT_FALSE(form().ItemList[c.shown - 1]->Loaded);
        // A failed fill has to give back the controls just as a finished one does.
        EXPECT_TRUE(form().ToolBar1->isEnabled());
        EXPECT_TRUE(form().RecsListView->isEnabled());
        EXPECT_TRUE(form().RecsListView->isVisible() || !form().isVisible());
    }
}

TEST_F(HistoryListTest, AnotherDayOfOneBatchShowsFromItsFirstRowWithTheCommandsOfAThreadedFill)
{
    addRecords(QDate(2024, 5, 6), 600);
    addRecords(QDate(2024, 5, 7), 600);
    // Above the batch size, so this day is filled by a thread and supplies the state that the
    // small days are compared with.
    addRecords(QDate(2024, 5, 8), 2500);
    create();
    form().RecsGroupOpen();
    // Without a shown window the list has no laid-out height, and the scroll position used below
    // would mean nothing.
    form().show();
    // A snapshot in a fixed order: tool bar, list, then each command that a fill holds back. Two
    // fills can then be compared as a whole.
    auto commands = [this] {
        std::vector<bool> enabled{form().ToolBar1->isEnabled(), form().RecsListView->isEnabled()};
        for (QAction* a : form().FillHeldCommands())
            enabled.push_back(a->isEnabled());
        return enabled;
    };
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("08日"));
    const std::vector<bool> afterThreaded = commands();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    ASSERT_EQ(form().ListItemCount(), 600);
    QScrollBar* bar = form().RecsListView->verticalScrollBar();
    bar->setValue(300);
    // Makes sure that the list really was scrolled; otherwise the 0 expected after the next day
    // would prove nothing.
    ASSERT_EQ(bar->value(), 300);
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("07日"));
    EXPECT_EQ(form().ListItemCount(), 600);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(form().RecsListView->isVisible());
    EXPECT_EQ(commands(), afterThreaded);
    // The import command, left off by every fill of the record modes.
    EXPECT_FALSE(form().ImportToolButton->isEnabled());
}

// What another day changes is its rows and the status text: the columns as
// the user left them, the header and the window's layout stay, and a status
// text holding markup is shown as it reads.
TEST_F(HistoryListTest, AnotherDayRedrawsItsRowsAndStatusOnly)
{
    addRecords(QDate(2024, 5, 6), 600);
    addRecords(QDate(2024, 5, 7), 550);
    create();
    form().RecsGroupOpen();
    form().resize(1100, 640);
    form().show();
    // Both days listed once: the window shown for the first time has settled.
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("07日"));
    QHeaderView* header = form().RecsListView->horizontalHeader();
    // A width that no layout would set, so a later reset of the columns cannot go unnoticed.
    header->resizeSection(1, 123);
    QCoreApplication::processEvents();

    // Counts events by their target. Paint events go to the viewports of the header and the list,
    // so those are the objects watched, not the views themselves.
    struct Tally : QObject {
        QObject* header;
        QObject* list;
        QObject* bar;
        int headerPaints = 0, listPaints = 0, barLayouts = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o == header)
                ++headerPaints;
            else if (e->type() == QEvent::Paint && o == list)
                ++listPaints;
            else if (e->type() == QEvent::LayoutRequest && o == bar)
                ++barLayouts;
            // False lets every event go on to its target, so the counting does not change what is
            // drawn.
            return false;
        }
    } tally;
    tally.header = header->viewport();
    tally.list = form().RecsListView->viewport();
    tally.bar = form().StatusBar1;
    // The clock's new minute lays the bar out too: not while the day is listed.
    form().SystemTimer->stop();
    // Installed on the application, the filter sees the events of every object, and it goes in
    // only once the first two days have been listed.
    qApp->installEventFilter(&tally);
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    // Painting comes later than the fill, so the test waits for the first paint and then lets the
    // remaining events run.
    EXPECT_TRUE(waitUntil([&] { return tally.listPaints > 0; }));
    QCoreApplication::processEvents();
    // Taken off before the checks, because grabbing pictures below would paint again; the tally is
    // a local object as well.
    qApp->removeEventFilter(&tally);
    form().SystemTimer->start();
    EXPECT_EQ(form().ListItemCount(), 600);
    EXPECT_EQ(form().StatusText(), QStringLiteral("2024年05月06日共有600条证件记录"));
    EXPECT_EQ(header->sectionSize(1), 123);
    EXPECT_EQ(tally.headerPaints, 0);
    EXPECT_EQ(tally.barLayouts, 0);
    // What is on the screen is the new day's rows, as drawn afresh.
    QWidget* rows = form().RecsListView->viewport();
    // grabWindow counts from the window's corner, so the viewport's place is translated into the
    // window's coordinates.
    const QRect at(rows->mapTo(&form(), QPoint(0, 0)), rows->size());
    const QImage onScreen = form()
                                .screen()
                                ->grabWindow(form().winId(), at.x(), at.y(), at.width(), at.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    // The left picture is what the screen holds and the right one is painted anew; an area left
    // over from the previous day would make them differ. RGB32 on both sides leaves transparency
    // out of the comparison.
    EXPECT_EQ(onScreen, rows->grab().toImage().convertToFormat(QImage::Format_RGB32));

    // Shown as it reads, not taken for markup, which would draw "甲" alone.
    const auto inkedColumns = [this](const QString& text) {
        // The width of a text is measured by the pixel columns that hold at least one dark pixel.
        // The inner loop stops at the first, so a column counts once however tall the strokes are.
        form().SetStatusText(text);
        const QImage shown = form().StatusPanel0->grab().toImage();
        int columns = 0;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y)
                if (qGray(shown.pixel(x, y)) < 128) {
                    ++columns;
                    break;
                }
        return columns;
    };
    const int plain = inkedColumns(QStringLiteral("甲"));
    const QString marked = QStringLiteral("<b></b>甲");
    // Drawn as it reads, the text has seven more characters than the plain one, so it inks well
    // over twice the columns; read as markup it would ink about the same.
    EXPECT_GT(inkedColumns(marked), 2 * plain);
    EXPECT_EQ(form().StatusText(), marked);
    // A larger font still makes the bar taller.
    const int barHeight = form().StatusBar1->sizeHint().height();
    QFont big = form().StatusPanel0->font();
    // QFontInfo gives the size in use, whereas pixelSize() of a font set in points is -1.
    big.setPixelSize(QFontInfo(big).pixelSize() * 2);
    form().StatusPanel0->setFont(big);
    // The new height arrives with a posted layout request, so it has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return form().StatusBar1->height() > barHeight; }));
}

TEST_F(HistoryListTest, TheListsOwnCellDrawingLooksAsTheStylesWithItsGrid)
{
    // Digits, ideographs, Latin pairs a font kerns, cut texts, mixes.
    const char16_t* names[] = {u"张三",    u"AVATAR To", u"李四1-2:3.4/5", u"王五 Wa",
                               u"欧阳某某某某某某某某某某某某", u"0123456789", u"李四1-2", u"AV"};
    // Shared by both loops so that no two read times are equal: the eight names take seconds 00 to
    // 07, the fourteen addresses 08 to 21.
    int second = 0;
    for (const char16_t* name : names) {
        StoredRecord r;
        r.name = QString::fromUtf16(name);
        r.readTime = QStringLiteral("2024-05-06 10:00:%1").arg(second++, 2, 10, QChar(u'0'));
        addRecord(r);
    }
    // Cells of characters not drawn before, whose glyphs are learnt while
    // each cell is drawn (more than the glyph table first holds).
    const QString fresh = QString::fromUtf16(u"天地玄黄宇宙洪荒日月盈昃辰宿列寒来暑往秋收冬藏闰余成岁律吕调云腾致雨露结为霜金生丽水玉出昆冈剑巨阙珠称夜光果珍柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳推位让国有虞陶唐吊民伐罪周发殷汤坐朝问道垂拱平章爱育黎首臣伏戎羌遐迩一体率宾归鸣凤在竹白驹食场化被草木赖及万方盖");
    for (int row = 0; row < 14; ++row) {
        StoredRecord many;
        // Ten fresh characters for each row: row 0 takes positions 0 to 9, row 1 positions 10 to
        // 19.
        many.address = fresh.mid(row * 10, 10);
        many.readTime = QStringLiteral("2024-05-06 10:00:%1").arg(second++, 2, 10, QChar(u'0'));
        addRecord(many);
    }
    // All ten cells are shown, so that the address column with the fresh characters is among them.
    inst.execKvo(QStringLiteral("UPDATE Config SET Cols = '0123456789'"));
    create();
    form().RecsGroupOpen();
    form().resize(1600, 800);
    form().show();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    // Eight names and fourteen addresses.
    ASSERT_EQ(form().ListItemCount(), 22);
    QStringList captions;
    for (int c = 0; c < form().ListColumnCount(); ++c)
        captions << form().ListColumnCaption(c);
    // Without the address column none of the fresh characters would be drawn and the comparison
    // would pass without testing them.
    ASSERT_TRUE(captions.contains(QStringLiteral("住址"))) << captions.join(u',').toStdString();
    QTableView* view = form().RecsListView;
    view->setFocus();
    // Focus changes how the current cell is drawn, and a window gets it only some time after it is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); }));
    // Each state of the list, set and undone in turn.
    struct State {
        const char* name;
        std::function<void()> set, undo;
    };
    QItemSelectionModel* selection = view->selectionModel();
    const auto selectSome = [&] {
        selection->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(view->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current cell is in row 3, outside the selected rows 1 and 4, so selection and focus
        // are each seen alone. NoUpdate keeps this move from altering the selection.
        selection->setCurrentIndex(view->model()->index(3, 2), QItemSelectionModel::NoUpdate);
    };
    const auto selectNone = [&] {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    };
    // A copy of the colours before any state changes them, which the colour state starts from and
    // returns to.
    const QPalette palette = view->palette();
    const State states[] = {
        {"as listed", [] {}, [] {}},
        {"rows selected, a cell current", selectSome, selectNone},
        {"alternate rows", [&] { view->setAlternatingRowColors(true); },
         [&] { view->setAlternatingRowColors(false); }},
        {"alternate rows selected",
         [&] {
             view->setAlternatingRowColors(true);
             selectSome();
         },
         [&] {
             selectNone();
             view->setAlternatingRowColors(false);
         }},
        {"disabled", [&] { view->setEnabled(false); }, [&] { view->setEnabled(true); }},
        {"other colours",
         [&] {
             QPalette other = palette;
             other.setColor(QPalette::Window, QColor(150, 190, 120));
             other.setColor(QPalette::Text, QColor(140, 20, 30));
             view->setPalette(other);
         },
         [&] { view->setPalette(palette); }},
        // The search results' sky-blue list.
        {"style sheet", [&] { view->setStyleSheet(QStringLiteral("QTableView { background-color: #a6caf0; }")); },
         [&] { view->setStyleSheet(QString()); }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        state.set();
        const QImage own = drawing(*view, false);
        const QImage reference = drawing(*view, true);
        // Undone before the assertion, so a size mismatch does not end the test with the state
        // still set.
        state.undo();
        // differingPixels needs equal sizes, so a mismatch has to stop the test here.
        ASSERT_EQ(own.size(), reference.size());
        EXPECT_EQ(differingPixels(own, reference), 0);
    }
}

TEST_F(HistoryListTest, HeaderClicksSortAscendingDescendingAscending)
{
    for (const char16_t* name : {u"b", u"张", u"a1", u"A", u"阿"}) {
        StoredRecord r;
        r.name = QString::fromUtf16(name);
        // The list of statuses doubles as a counter: it grows by one name in each round, which
        // gives the seconds 00 to 04. It is emptied before the window is created.
        r.readTime = QStringLiteral("2024-05-06 10:00:0%1").arg(statuses.size());
        statuses << r.name;
        addRecord(r);
    }
    statuses.clear();
    create();
    attachSearch(QStringLiteral("SELECT * FROM KvoTable ORDER BY 编号"));
    ASSERT_TRUE(waitForFill());
    // The ideographs follow their pinyin, a before zhang. By Unicode value 张 (5F20) would come
    // before 阿 (963F).
    const QStringList ascending{"A", "a1", "b", "阿", "张"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    form().OnColumnClick(1);
    EXPECT_EQ(column(1), ascending);
    form().OnColumnClick(1);
    EXPECT_EQ(column(1), descending);
    form().OnColumnClick(1);
    EXPECT_EQ(column(1), ascending);
    // The date column sorts in time order; each row keeps its record.
    form().OnColumnClick(0);
    // The records were stored one second apart in the order of the names, so sorting by date
    // brings back the order of insertion.
    EXPECT_EQ(column(1), (QStringList{"b", "张", "a1", "A", "阿"}));
    form().OnColumnClick(0);
    EXPECT_EQ(column(1).first(), QStringLiteral("阿"));
    // The record number travels with its item: 阿 was the fifth record and still points to it at
    // the top of the list.
    EXPECT_EQ(form().ItemList.front()->RecNo, 5);
    EXPECT_EQ(form().ListItemCount(), 5);
}

TEST_F(HistoryListTest, AClickOnAnEmptyListChangesNothing)
{
    create();
    form().ListMode = ModeRecords;
    form().LayoutColumns();
    form().OnColumnClick(1);
    // With no rows to sort, the column's mark is not turned over either, so the first click on a
    // filled list still starts as usual.
    EXPECT_EQ(form().SortMarks[1], 1);
}

TEST_F(HistoryListTest, ColumnsFromTheSettingByMode)
{
    // The digits give the order as well as the choice: 8, the validity, comes first and 6, the
    // number, second.
    inst.execKvo(QStringLiteral("UPDATE Config SET Cols = '86'"));
    create(1);
    form().RecsOGroupOpen();
    ASSERT_EQ(form().ListColumnCount(), 2);
    EXPECT_EQ(form().ListColumnCaption(0), QStringLiteral("有效期限"));
    EXPECT_EQ(form().ListColumnCaption(1), QStringLiteral("证件号码"));
    EXPECT_EQ(form().RecsListView->horizontalHeader()->sectionSize(1), 160);
    form().RecsGroupOpen();
    // The same cell has another caption here: scanned records may be of several document types,
    // chip-card records are ID cards only.
    EXPECT_EQ(form().ListColumnCaption(1), QStringLiteral("公民身份号码"));
}

TEST_F(HistoryListTest, CommandStateByMode)
{
    create();
    // Mode 1, empty tree, nothing selected.
    form().RecsGroupOpen();
    EXPECT_FALSE(form().SearchToolButton->isEnabled());
    EXPECT_FALSE(form().PrintToolButton->isEnabled());
    EXPECT_FALSE(form().DelToolButton->isEnabled());
    EXPECT_TRUE(form().SetToolButton->isEnabled());
    EXPECT_TRUE(form().ReturnToolButton->isEnabled());
    EXPECT_FALSE(form().ImportToolButton->isVisible());

    // Mode 1 with a day listed.
    for (int i = 0; i < 3; ++i) {
        StoredRecord r;
        r.readTime = QStringLiteral("2024-05-06 10:00:0%1").arg(i);
        addRecord(r);
    }
    // The group was opened before these records existed. Opening it again brings their day into
    // the tree, where pickDay can find it.
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    form().UpdateCommandState();
    EXPECT_TRUE(form().SearchToolButton->isEnabled());
    EXPECT_TRUE(form().PrintToolButton->isEnabled());
    // Rows alone are enough for search and print, but export needs a selection.
    EXPECT_FALSE(form().ExportToolButton->isEnabled());
    form().RecsListView->selectRow(1);
    form().UpdateCommandState();
    EXPECT_TRUE(form().ExportToolButton->isEnabled());
    EXPECT_TRUE(form().NExport->isEnabled());
    EXPECT_TRUE(form().DelToolButton->isEnabled());

    // Mode 4 with a row selected: deletion stays off, export on.
    form().ListMode = ModeWatchList;
    form().UpdateCommandState();
    EXPECT_FALSE(form().DelToolButton->isEnabled());
    EXPECT_TRUE(form().ExportToolButton->isEnabled());
    EXPECT_FALSE(form().SetToolButton->isVisible());
    EXPECT_TRUE(form().ImportToolButton->isVisible());
    EXPECT_TRUE(form().NImport->isEnabled());

    // Mode 5: the find item off, import hidden.
    form().ListMode = ModeWatchListSearch;
    form().UpdateCommandState();
    EXPECT_FALSE(form().NFind->isEnabled());
    EXPECT_FALSE(form().ImportToolButton->isVisible());

    // Mode 2 with rows: print on, delete follows the selection.
    form().ListMode = ModeRecordSearch;
    // Print depends on rows being there and deletion on a row being selected; clearing the
    // selection separates the two.
    form().RecsListView->clearSelection();
    form().UpdateCommandState();
    EXPECT_TRUE(form().PrintToolButton->isEnabled());
    EXPECT_FALSE(form().DelToolButton->isEnabled());
    form().ListMode = ModeRecords;
}

TEST_F(HistoryListTest, AWatchListShowsItsOwnColumnsAndPhotos)
{
    create();
    QImage photo(40, 50, QImage::Format_RGB32);
    photo.fill(Qt::white);
    auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    // The column names come from the first SELECT. The three rows cover a real JPEG, bytes of no
    // known picture format, and no photo together with no ID number.
    q->setSql(QStringLiteral("SELECT 1 AS 序号, '李四' AS 姓名, '110101' AS 公民身份号码, :jpeg AS 照片 "
                             "UNION ALL SELECT 2, '王五', '110102', x'0102030405' "
                             "UNION ALL SELECT 3, '赵六', NULL, NULL ORDER BY 1"));
    q->setParam(QStringLiteral("jpeg"), jpeg::encode(photo, 90));
    q->open();
    form().ListMode = ModeWatchList;
    // The count in the status text below comes from this field, so it is set before the recordset
    // is attached.
    form().WatchListRowCount = 3;
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(), [this](const QString& t) { statuses << t; });
    form().AttachRecordset(std::move(q));
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(statuses, QStringList{QStringLiteral("共有3条核查名单记录")});
    // The sequence number is selected but not shown, which leaves name, ID number and photo.
    ASSERT_EQ(form().ListColumnCount(), 3);
    EXPECT_EQ(form().ListColumnCaption(0), QStringLiteral("姓名"));
    EXPECT_EQ(form().RecsListView->horizontalHeader()->sectionSize(0), 100);
    EXPECT_EQ(form().RecsListView->horizontalHeader()->sectionSize(1), 180);
    EXPECT_EQ(form().RecsListView->horizontalHeader()->sectionSize(2), 150);
    auto* model = static_cast<RecordListModel*>(form().RecsListView->model());
    // The photo column tells only whether there are bytes: 有 for some, 无 for NULL. A missing ID
    // number shows as an empty cell.
    EXPECT_EQ(model->rowTexts(0), (QStringList{"李四", "110101", "有"}));
    EXPECT_EQ(model->rowTexts(2), (QStringList{"赵六", "", "无"}));

    // A double-click on a row shows its photo, tells an unknown format, and ignores a row without one.
    dialogs::RecordingDialogs dialogs;
    form().RecsListView->selectRow(0);
    form().OnItemDbClick();
    EXPECT_TRUE(BLPhotoForm->isVisible());
    // The popup takes the size of the photo, 40 by 50.
    EXPECT_EQ(BLPhotoForm->size(), QSize(40, 50));
    // Hidden again, so that the next two rows can show that they do not open it.
    BLPhotoForm->hide();
    form().RecsListView->selectRow(1);
    form().OnItemDbClick();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("不支持的照片文件格式！")});
    EXPECT_FALSE(BLPhotoForm->isVisible());
    form().RecsListView->selectRow(2);
    form().OnItemDbClick();
    // Still the one message from the row before.
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_FALSE(BLPhotoForm->isVisible());
    // The selection text counts the page's rows from the page's first.
    form().ListMode = ModeWatchListSearch;
    form().WatchListPage = 3;
    form().OnSelectItem(4, true);
    // Pages hold 100 rows: page 3 begins after 200 records, and row index 4 is its fifth, so 200 +
    // 5 = 205.
    EXPECT_EQ(form().StatusText(), QStringLiteral("共查找到3条核查名单记录，第205条记录"));
}

TEST_F(HistoryListTest, ALayoutWhileRowsAreShownSelectsTheFirst)
{
    openDay(5);
    // The day is already listed, so this layout runs over existing rows; on an empty list there
    // would be no first row to select.
    form().LayoutColumns();
    EXPECT_TRUE(form().RecsListView->selectionModel()->isRowSelected(0));
    EXPECT_EQ(form().SelectedRowCount(), 1);
    form().SelectAllItems();
    // Selecting all replaces the single row by all five.
    EXPECT_EQ(form().SelectedRowCount(), 5);
}

} // namespace
