// The history window's watch lists: the group, the tree of lists, the page
// bar, the search panel and the import. The page and search work is the
// pager's (Watchpages); the import is Watchimport's. Here they meet the
// window's controls.
#include "History.h"

#include "Treechoice.h"
#include "connection.h"
#include "dialogs.h"
#include "history/Watchimport.h"
#include "reading/Handlerguard.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>

namespace {

// The hourglass for the length of a scope.
class WaitCursor {
public:
    // Override cursors form a stack, so scopes may nest as long as each push is matched by one
    // restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and take down an override that another scope had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class HistoryImportHost : public watchlist::WatchImportHost {
public:
    explicit HistoryImportHost(THistoryForm& form) : form_(form) {}
    // Takes back an hourglass that the import left on, also when it ends by an exception. When
    // none is on, the call does nothing.
    ~HistoryImportHost() override { setWaitCursor(false); }

    QWidget* owner() override { return &form_; }
    void setStatusText(const QString& text) override
    {
        form_.SetStatusText(text);
        // The import can hold the thread for long, so the new text is drawn at once instead of
        // waiting for the event loop.
        form_.StatusBar1->repaint();
    }
    void setWaitCursor(bool wait) override
    {
        // Two calls with true would push two cursors and need two restores; the flag keeps this
        // host to one push at a time.
        if (wait == waiting_)
            return;
        waiting_ = wait;
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void stopListFill() override { form_.ClearVirtualList(); }
    void reloadWatchListTree(bool selectFirst) override
    {
        form_.LoadWatchListTree();
        if (selectFirst && form_.BlacklistTree->topLevelItemCount() > 0) {
            QTreeWidgetItem* first = form_.BlacklistTree->topLevelItem(0);
            // FollowTreeChoice compares the node and its state, not the calls, so making the node
            // current and then selecting it loads the list once.
            form_.BlacklistTree->setCurrentItem(first);
            first->setSelected(true);
        }
    }

private:
    THistoryForm& form_;
    bool waiting_ = false;
};

QString WatchDatabase()
{
    return DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
}

} // namespace

// The tree, page and search handlers use WatchPager, which is made in the last line, so no list
// may be chosen before this method has ended.
void THistoryForm::SetUpWatchLists()
{
    FollowTreeChoice(BlacklistTree, this,
                     [this](QTreeWidgetItem* node) { RunGuarded(this, [this, node] { BlacklistTreeChange(node); }); });
    connect(BlacklistTree, &QTreeWidget::itemClicked, this, [this] { RunGuarded(this, [this] { BlacklistTreeClick(); }); });
    const std::pair<QToolButton*, watchlist::PageCommand> pageButtons[] = {
        {ButtonF, watchlist::PageCommand::First},
        {ButtonP, watchlist::PageCommand::Prior},
        {ButtonN, watchlist::PageCommand::Next},
        {ButtonE, watchlist::PageCommand::Last}};
    // Each slot keeps its own copy of the command, because the array is gone when a button is
    // clicked.
    for (const auto& page : pageButtons)
        connect(page.first, &QToolButton::clicked, this, [this, command = page.second] {
            RunGuarded(this, [this, command] { WatchPageButtonClick(command); });
        });
    connect(EditPage, &QLineEdit::returnPressed, this, [this] { RunGuarded(this, [this] { EditPageEnter(); }); });
    connect(SearchBLComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded(this, [this] { SearchBLComboBoxChange(); }); });
    connect(SearchComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded(this, [this] { SearchComboBoxChange(); }); });
    connect(SecachBlBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { SecachBlBtnClick(); }); });
    // The search button is the panel's default: Enter in the value runs it.
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
        // Enter reaches the edit even while the button is disabled; the test keeps it from
        // starting a search that a click could not start.
        if (SecachBlBtn->isEnabled())
            RunGuarded(this, [this] { SecachBlBtnClick(); });
    });
    WatchPager = std::make_unique<watchlist::WatchListPager>(WatchDatabase());
}

void THistoryForm::ImportToolButtonClick()
{
    HistoryImportHost host(*this);
    watchlist::ImportWatchListCommand(host, ImportHeaderItems);
}

void THistoryForm::BlackListGroupOpen()
{
    ClearVirtualList();
    SetGroupShown(BlackListGroup, true);
    ToolDivider1->setVisible(false);
    ReturnToolButton->setToolTip(QStringLiteral("返回到读卡验证窗口"));
    DelToolButton->setVisible(true);
    ListMode = ModeWatchList;
    for (QAction* a : {ImportToolButton, SearchToolButton, NImport, NFind})
        a->setVisible(true);
    for (QAction* a : {SetToolButton, PrintToolButton, ExportToolButton, NCustom, NPrint, NExport})
        a->setVisible(false);
    ViewMenu->menuAction()->setVisible(false);
    NImport->setEnabled(true);
    NFind->setEnabled(true);
    SearchToolButton->setEnabled(true);
    SetStatusText(QStringLiteral("核查名单记录"));
    LoadWatchListTree();
    UpdateCommandState();
    // Set after UpdateCommandState, so the import is available here whatever that call decided for
    // the button.
    ImportToolButton->setEnabled(true);
    BlacklistTree->setFocus();
}

void THistoryForm::LoadWatchListTree()
{
    ClearVirtualList();
    // Clearing changes the current node, which would run BlacklistTreeChange in the middle of the
    // rebuild; the flag makes it return at once.
    WatchTreeLoading = true;
    BlacklistTree->clear();
    // The flag is down again before the names are read: if that read throws, the tree still
    // answers to later choices.
    WatchTreeLoading = false;
    // No list is chosen: no columns, until a list's page brings its own.
    SetWatchListColumns({});
    // The list is read anew each time: the import and the deletion change
    // it through connections of their own.
    const QStringList tables = database::tableNames(WatchDatabase());
    if (tables.isEmpty()) {
        ShowPageBar(false);
        return;
    }
    WatchTreeLoading = true;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogListView);
    for (const QString& table : tables) {
        // The tree owns its nodes. A list is a top-level node whose text is the table name, and
        // BlacklistTreeChange relies on both.
        auto* node = new QTreeWidgetItem(BlacklistTree, QStringList{table});
        node->setIcon(0, icon);
    }
    WatchTreeLoading = false;
    ShowPageBar(true);
}

// Puts back only the controls. The mode, the tree's content and the command states are the
// caller's to renew, as ReturnFromWatchListSearch does.
void THistoryForm::LeaveWatchListSearchPanel()
{
    Panel11->setVisible(false);
    RecordsPage->setItemText(RecordsPage->indexOf(BlackListGroup), QStringLiteral("核查名单"));
    SetGroupShown(RecsGroup, true);
    if (ScanGroupOffered())
        SetGroupShown(RecsOGroup, true);
    ReturnToolButton->setToolTip(QStringLiteral("返回到读卡验证窗口"));
    for (QAction* a : {SearchToolButton, NFind, NDel, DelToolButton})
        a->setVisible(true);
    BlacklistTree->setVisible(true);
    SetListSkyBlue(false);
}

void THistoryForm::ReturnFromWatchListSearch()
{
    LeaveWatchListSearchPanel();
    ListMode = ModeWatchList;
    ImportToolButton->setEnabled(true);
    LoadWatchListTree();
    // No list is chosen again: the search's count no longer stands.
    SetStatusText(QStringLiteral("核查名单记录"));
    UpdateCommandState();
    BlacklistTree->setFocus();
}

// Copies the pager's state to the window. It has to follow each change of list, page or search,
// and comes before the page is loaded.
void THistoryForm::ShowWatchPageBar()
{
    const watchlist::PageBar& bar = WatchPager->Bar();
    WatchListRowCount = int(bar.rowCount);
    WatchListPage = int(bar.pageNumber);
    EditPage->setText(watchlist::PageNumberText(bar));
    // Drawn now, because the page load that follows in the same handler would delay it.
    EditPage->repaint();
    lPageCount->setText(watchlist::PageCountText(bar));
}

void THistoryForm::BlacklistTreeChange(QTreeWidgetItem* node)
{
    if (WatchTreeLoading)
        return;
    ClearVirtualList();
    // A node can be current without being selected, as after a Ctrl+click that deselects it. The
    // list has been cleared by then and stays empty.
    if (!node || !node->isSelected() || node->parent())
        return;
    // A list that cannot be counted stays empty without a word.
    if (!WatchPager->ChooseList(node->text(0))) {
        ShowWatchPageBar();
        return;
    }
    ShowWatchPageBar();
    LoadWatchListPage();
}

void THistoryForm::BlacklistTreeClick()
{
    const bool chosen = !BlacklistTree->selectedItems().isEmpty();
    // An empty selection turns deletion off at once. With a list chosen it is turned on only when
    // no FillThread is set; during a fill the buttons keep the state they have.
    if (!chosen || !FillThread) {
        DelToolButton->setEnabled(chosen);
        NDel->setEnabled(chosen);
    }
    if (chosen) {
        PrintToolButton->setEnabled(false);
        NPrint->setEnabled(false);
    }
}

void THistoryForm::BlacklistTreeExit()
{
    DelToolButton->setEnabled(SelectedRowCount() > 1 || BlacklistTree->selectedItems().size() > 1);
    ExportToolButton->setEnabled(SelectedRowCount() > 1);
}

// The callers here have cleared the list first, so after a failure, or when the pager has no page
// to give, it simply stays empty.
void THistoryForm::LoadWatchListPage()
{
    std::unique_ptr<database::Query> page;
    try {
        // Declared inside the try block, so the normal cursor is back before the error message
        // opens.
        WaitCursor wait;
        page = WatchPager->OpenPage();
    } catch (const database::Error&) {
        dialogs::message(this, QStringLiteral("读取列表失败!"), QStringLiteral("错误"), dialogs::Icon::Error);
        return;
    }
    if (page)
        AttachRecordset(std::move(page));
}

bool THistoryForm::WatchListNodeSelected() const
{
    const QTreeWidgetItem* node = BlacklistTree->currentItem();
    return node && node->isSelected();
}

void THistoryForm::WatchPageButtonClick(watchlist::PageCommand command)
{
    // In ModeWatchList paging needs a selected list. In the other watch list modes the pager moves
    // through what it holds, whatever is selected in the tree.
    if (ListMode == ModeWatchList && !WatchListNodeSelected())
        return;
    if (!IsWatchListMode(ListMode))
        return;
    if (const auto page = watchlist::PageAfter(command, WatchPager->Bar()))
        GoToWatchPage(*page);
}

void THistoryForm::EditPageEnter()
{
    // A selected list is asked for in both modes; a text that is no page does nothing.
    if (!IsWatchListMode(ListMode) || !WatchListNodeSelected())
        return;
    if (const auto page = watchlist::PageFromText(EditPage->text(), WatchPager->Bar()))
        GoToWatchPage(*page);
}

// The page is set before the bar and the load, since both take it from the pager.
void THistoryForm::GoToWatchPage(quint32 page)
{
    ClearVirtualList();
    WatchPager->SetPage(page);
    ShowWatchPageBar();
    LoadWatchListPage();
}

void THistoryForm::LoadWatchListFields()
{
    ShowPageBar(false);
    // Clearing and filling the boxes moves their current index, and each move would read columns
    // from the database. With the signals blocked, the one direct call at the end does that work.
    const QSignalBlocker blockLists(SearchBLComboBox);
    const QSignalBlocker blockColumns(SearchComboBox);
    SearchBLComboBox->clear();
    SearchComboBox->clear();
    QStringList tables;
    try {
        tables = database::tableNames(WatchDatabase());
    } catch (const database::Error&) {
        SetStatusText(QStringLiteral("查询表出错!"));
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogListView);
    for (const QString& table : tables)
        SearchBLComboBox->addItem(icon, table);
    const QTreeWidgetItem* node = BlacklistTree->currentItem();
    const int chosen = node && node->isSelected() ? SearchBLComboBox->findText(node->text(0)) : -1;
    // With three lists and the second one selected in the tree, chosen is 1 and stays 1. With none
    // selected it is -1 and becomes 0, the first list. With no lists the index stays -1 and the
    // column box stays empty.
    SearchBLComboBox->setCurrentIndex(tables.isEmpty() ? -1 : std::max(chosen, 0));
    SearchBLComboBoxChange();
}

void THistoryForm::SearchBLComboBoxChange()
{
    // A blocker restores the state it found, so when LoadWatchListFields is the caller the box
    // remains blocked after this method ends.
    const QSignalBlocker block(SearchComboBox);
    SearchComboBox->clear();
    if (SearchBLComboBox->currentIndex() < 0)
        return;
    QStringList columns;
    try {
        columns = watchlist::SearchableColumns(WatchDatabase(), SearchBLComboBox->currentText());
    } catch (const database::Error&) {
        SetStatusText(QStringLiteral("查询表出错!"));
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const QString& column : columns)
        SearchComboBox->addItem(icon, column);
    SearchComboBox->setCurrentIndex(columns.isEmpty() ? -1 : 0);
    // The signal for the new index was blocked, so the matching value control is chosen by hand.
    SearchComboBoxChange();
}

void THistoryForm::SearchComboBoxChange()
{
    // The photo column is searched by a choice from a box, the others by typed text.
    // SecachBlBtnClick later reads from the box's visibility which of the two applies.
    const bool photo = SearchComboBox->currentText() == watchlist::PhotoColumn;
    PhotoComboBox->setVisible(photo);
    SearchEdit->setVisible(!photo);
}

void THistoryForm::SecachBlBtnClick()
{
    // Comes before the checks, so even a search refused for lack of a value empties the list.
    ClearVirtualList();
    watchlist::WatchSearch search{SearchBLComboBox->currentText(), SearchComboBox->currentText(),
                                  watchlist::SearchKind::Contains, QString()};
    // Asks whether the box itself is shown within the panel; isVisible would also be false
    // whenever the panel or the window is hidden.
    if (!PhotoComboBox->isVisibleTo(Panel11)) {
        if (SearchEdit->text().isEmpty() || SearchComboBox->currentIndex() < 0) {
            SetStatusText(QStringLiteral("请填写查找的条件!"));
            SearchEdit->setFocus();
            return;
        }
        search.kind = watchlist::SearchKind::Contains;
        search.value = SearchEdit->text();
    } else {
        search.kind = watchlist::PhotoSearchKind(PhotoComboBox->currentText());
    }
    SetStatusText(QStringLiteral("正在查找..."));
    StatusBar1->repaint();
    // Turned on again here after a failure or when nothing was found; with rows found this method
    // leaves it off.
    SecachBlBtn->setEnabled(false);
    quint32 rows = 0;
    try {
        WaitCursor wait;
        rows = WatchPager->Search(search);
    } catch (const database::Error& e) {
        SetStatusText(watchlist::SearchFailureText(e));
        SecachBlBtn->setEnabled(true);
        return;
    }
    ShowWatchPageBar();
    if (rows > 0)
        ShowPageBar(true);
    else
        SecachBlBtn->setEnabled(true);
    SetStatusText(QStringLiteral("共查找到%1条核查名单记录").arg(rows));
    StatusBar1->repaint();
    LoadWatchListPage();
}
