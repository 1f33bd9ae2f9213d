// The history window as a whole: creation, the groups of the left panel and
// the modes they open, the return and close roads back to the main window,
// the column choice, help, about, the clock and minimising.
#include "History.h"

#include "Statuspanel.h"
#include "Treechoice.h"
#include "dialogs.h"
#include "listing/Celldelegate.h"
#include "listing/Listviewfill.h"
#include "listing/Virtuallistview.h"
#include "query.h"
#include "reading/Aboutform.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Handlerguard.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"
#include "programfolder.h"
#include "toplevelwindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

// The order of the steps matters: the model and the status labels must exist before the handlers
// are connected, and FormCreate comes last because it writes to both labels and takes groups off
// the bar.
THistoryForm::THistoryForm(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    model_ = new RecordListModel(*this, this);
    // setModel gives the view a new selection model, so the selection signals may be connected
    // only after this line; ConnectHandlers does that further down.
    RecsListView->setModel(model_);
    new RecordCellDelegate(*RecsListView, *model_);
    QFont listFont = RecsListView->font();
    listFont.setPixelSize(13);
    RecsListView->setFont(listFont);
    RecsListView->verticalHeader()->hide();
    RecsListView->verticalHeader()->setDefaultSectionSize(RecsListView->fontMetrics().height() + 6);
    RecsListView->horizontalHeader()->setSectionsClickable(true);
    RecsListView->horizontalHeader()->setHighlightSections(false);
    RecsListView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    RecsListView->setSortingEnabled(false);
    LeftPanel->resize(255, LeftPanel->height());
    Splitter1->setSizes({255, 551});
    // Only the right-hand pane has a stretch factor, so a wider window gives its extra width to
    // the list and the left panel keeps about 255 pixels.
    Splitter1->setStretchFactor(1, 1);

    auto* statusBox = new StatusTextPanel(QStringLiteral("身份证记录"), StatusBar1);
    statusBox->setMinimumWidth(526);
    StatusPanel0 = statusBox->Label();
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(257);
    StatusBar1->addWidget(statusBox, 1);
    StatusBar1->addPermanentWidget(StatusPanel1);

    const QStyle* s = style();
    SetToolButton->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ImportToolButton->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    ExportToolButton->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    PrintToolButton->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    DelToolButton->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    SearchToolButton->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ReturnToolButton->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    ToolBar1->setIconSize(QSize(24, 24));

    SystemTimer = new QTimer(this);
    // The clock text ends at the minute, but a tick each second keeps the shown minute at most
    // about a second behind the real one.
    SystemTimer->setInterval(1000);
    BuildSearchPanel();
    ConnectHandlers();
    SystemTimer->start();
    FormCreate();
    // Centred on the screen, as it first opens.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// StopFill waits for the running fill, whose end handler still works on this window's members.
// Only after that may the thread objects in fills_ be destroyed.
THistoryForm::~THistoryForm()
{
    StopFill();
    fills_.clear();
}

void THistoryForm::ConnectHandlers()
{
    // Wraps a body into a slot that runs it through RunGuarded. The body is copied into the slot,
    // so the connections stay valid after this method has returned.
    auto guard = [this](auto body) { return [this, body] { RunGuarded(this, body); }; };
    connect(SystemTimer, &QTimer::timeout, this, guard([this] { SystemTimerTimer(); }));
    connect(RecordsPage, &QToolBox::currentChanged, this, [this](int) {
        // SetGroupShown sets this flag while it takes groups off the bar or puts them back. The
        // current page can change as a side effect of that, and it must not start a mode.
        if (openingGroup_)
            return;
        RunGuarded(this, [this] {
            QWidget* group = RecordsPage->currentWidget();
            if (group == RecsGroup)
                RecsGroupOpen();
            else if (group == RecsOGroup)
                RecsOGroupOpen();
            else if (group == BlackListGroup)
                BlackListGroupOpen();
        });
    });
    connect(ReturnToolButton, &QAction::triggered, this, guard([this] { ReturnToolButtonClick(); }));
    connect(SetToolButton, &QAction::triggered, this, guard([this] { SetToolButtonClick(); }));
    connect(NCustom, &QAction::triggered, this, guard([this] { SetToolButtonClick(); }));
    connect(ExportToolButton, &QAction::triggered, this, guard([this] { ExportToolButtonClick(); }));
    connect(NExport, &QAction::triggered, this, guard([this] { ExportToolButtonClick(); }));
    connect(PrintToolButton, &QAction::triggered, this, guard([this] { PrintButtonClick(); }));
    connect(NPrint, &QAction::triggered, this, guard([this] { PrintButtonClick(); }));
    connect(DelToolButton, &QAction::triggered, this, guard([this] { DelToolButtonClick(); }));
    connect(NDel, &QAction::triggered, this, guard([this] { DelToolButtonClick(); }));
    connect(SearchToolButton, &QAction::triggered, this, guard([this] { SearchToolButtonClick(); }));
    connect(NFind, &QAction::triggered, this, guard([this] { SearchToolButtonClick(); }));
    connect(ImportToolButton, &QAction::triggered, this, guard([this] { ImportToolButtonClick(); }));
    connect(NImport, &QAction::triggered, this, guard([this] { ImportToolButtonClick(); }));
    connect(NExit, &QAction::triggered, this, guard([this] { NExitClick(); }));
    connect(Kvo640H1, &QAction::triggered, this, guard([this] { Kvo640H1Click(); }));
    connect(A3, &QAction::triggered, this, guard([this] { A3Click(); }));

    connect(RecsListView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded(this, [this, column] { OnColumnClick(column); }); });
    connect(RecsListView->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Each column keeps within its least and greatest width.
        if (column < 0 || column >= int(columnLimits_.size()))
            return;
        const ColumnGeometry g = columnLimits_[std::size_t(column)];
        const int bounded = std::clamp(width, g.least, g.greatest);
        // resizeSection emits this signal again, now with the bounded width. With limits of 40 and
        // 200, a drag to 250 is set back to 200; the second call finds 200 within the limits and
        // the chain ends.
        if (bounded != width)
            RecsListView->horizontalHeader()->resizeSection(column, bounded);
    });
    connect(RecsListView, &QAbstractItemView::clicked, this, guard([this] { RecsListViewClick(); }));
    connect(RecsListView, &QAbstractItemView::doubleClicked, this, guard([this] { OnItemDbClick(); }));
    // A row chosen by mouse is current before it is selected, by key the other
    // way round: the status follows both, so it ends on the row chosen.
    auto rowChoice = [this] {
        RunGuarded(this, [this] {
            const QModelIndex current = RecsListView->selectionModel()->currentIndex();
            // The second argument tells whether the current row is really selected, so a row that
            // was just deselected is reported as well, with false.
            if (current.isValid())
                OnSelectItem(current.row(), RecsListView->selectionModel()->isRowSelected(current.row()));
        });
    };
    connect(RecsListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, rowChoice);
    connect(RecsListView->selectionModel(), &QItemSelectionModel::currentChanged, this, rowChoice);
    FollowTreeChoice(FileTree, this,
                     [this](QTreeWidgetItem* node) { RunGuarded(this, [this, node] { HitoryTreeSelChange(node); }); });
    FollowTreeChoice(FileOTree, this,
                     [this](QTreeWidgetItem* node) { RunGuarded(this, [this, node] { FileOTreeChange(node); }); });
    connect(FileTree, &QTreeWidget::itemClicked, this, guard([this] { FileTreeClick(); }));
    connect(FileOTree, &QTreeWidget::itemClicked, this, guard([this] { FileOTreeClick(); }));
    connect(FileTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        RunGuarded(this, [this, node] { FileTreeCollapsed(node); });
    });
    connect(FileOTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        RunGuarded(this, [this, node] { FileOTreeCollapsed(node); });
    });
    // These widgets send their keys, focus losses and mouse presses through eventFilter, which
    // picks the handler by comparing the watched pointer. A widget added here does nothing until
    // it has a branch there.
    for (QWidget* w : std::initializer_list<QWidget*>{RecsListView, FileTree, FileOTree, BlacklistTree, RecsGroup, RecsOGroup})
        w->installEventFilter(this);
    SetUpWatchLists();
}

// The handlers run before the watched widget sees the event, and the event is then passed on
// through the base class. They therefore add to the widget's own behaviour and do not replace it.
bool THistoryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == RecsListView)
            RunGuarded(this, [&] { RecsListViewKeyDown(key->key(), key->modifiers()); });
        else if (watched == FileTree || watched == FileOTree || watched == BlacklistTree)
            RunGuarded(this, [&] { TreeKeyDown(key->key(), key->modifiers()); });
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == RecsListView)
            RunGuarded(this, [this] { RecsListViewExit(); });
        else if (watched == FileTree)
            RunGuarded(this, [this] { FileTreeExit(); });
        else if (watched == FileOTree)
            RunGuarded(this, [this] { FileOTreeExit(); });
        else if (watched == BlacklistTree)
            RunGuarded(this, [this] { BlacklistTreeExit(); });
    } else if (event->type() == QEvent::MouseButtonPress) {
        if (watched == RecsGroup)
            RunGuarded(this, [this] { RecsGroupMouseDown(); });
        else if (watched == RecsOGroup)
            RunGuarded(this, [this] { RecsOGroupMouseDown(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// FormCreate asks this once to set the column count and to take the scan group off the bar; a
// later change of ProgramType would not bring the group back by itself.
bool THistoryForm::ScanGroupOffered() const
{
    return ProgramType != 0;
}

void THistoryForm::FormCreate()
{
    // The count bounds the caption search in SetToolButtonClick: with 10 the captions 0 to 9 can
    // be chosen, with 9 the last of them drops out together with the scan group.
    HistoryColumnCount = 10;
    if (!ScanGroupOffered()) {
        HistoryColumnCount = 9;
        SetGroupShown(RecsOGroup, false);
    }
    InitVirtualList();
    ListMode = ModeRecords;
    RecordTreeLoaded = false;
    ScanTreeLoaded = false;
    MoreOptionsShown = false;
    StatusPanel1->setFont(FileTree->font());
    StatusPanel0->setFont(FileTree->font());
    // Fills the clock at once; otherwise its panel would stay empty until the first tick of the
    // timer.
    SystemTimerTimer();
    RestorePending = false;
}

void THistoryForm::SetGroupShown(QWidget* group, bool shown)
{
    // A group bar item cannot be hidden: it leaves the bar and comes back
    // at its place among the groups.
    const QList<QWidget*> order{RecsGroup, RecsOGroup, BlackListGroup};
    static const QStringList captions{QStringLiteral("二代身份证记录"), QStringLiteral("扫描证件记录"),
                                      QStringLiteral("核查名单")};
    // indexOf gives -1 for a group that is not on the bar. Asking for the state the group already
    // has returns here, so no group is inserted twice or removed twice.
    const int index = RecordsPage->indexOf(group);
    if (shown == (index >= 0))
        return;
    // The former value is put back at the end instead of false, so a call made while the flag is
    // already set does not lift the outer suppression.
    const bool wasOpening = openingGroup_;
    openingGroup_ = true;
    if (!shown) {
        // removeItem does not delete the page widget, which is why the same group can be inserted
        // again later.
        RecordsPage->removeItem(index);
        group->hide();
    } else {
        // Counts the groups before this one that are on the bar now. With the first and third
        // group shown, the second gets place 1, between them; with the first one missing too, it
        // gets place 0.
        int place = 0;
        for (QWidget* g : order) {
            if (g == group)
                break;
            if (RecordsPage->indexOf(g) >= 0)
                ++place;
        }
        RecordsPage->insertItem(place, group, captions[order.indexOf(group)]);
    }
    openingGroup_ = wasOpening;
}

bool THistoryForm::GroupIsOpen(QWidget* group) const
{
    return RecordsPage->currentWidget() == group;
}

// Starts the group's mode only indirectly: the page change emits currentChanged, and the handler
// set up in ConnectHandlers calls the open method of the new page.
void THistoryForm::OpenGroup(QWidget* group)
{
    // Opening a group that is open already runs nothing, as a click on its header.
    RecordsPage->setCurrentWidget(group);
}

void THistoryForm::RecsGroupOpen()
{
    OpenRecordGroup(ModeRecords);
}

void THistoryForm::RecsOGroupOpen()
{
    OpenRecordGroup(ModeScans);
}

// Common entry of the two record modes. The old rows go first, while ListMode still names the mode
// they belong to; the new mode is set before LayoutColumns, which is not told the mode by an
// argument.
void THistoryForm::OpenRecordGroup(int mode)
{
    ClearVirtualList();
    ReturnToolButton->setToolTip(QStringLiteral("返回到读卡验证窗口"));
    // Each command is set explicitly, shown or hidden, because the group open before may have left
    // it the other way round.
    for (QAction* a : {ToolDivider1, DelToolButton, ExportToolButton, SetToolButton, PrintToolButton, SearchToolButton,
                       NCustom, NPrint, NFind})
        a->setVisible(true);
    ViewMenu->menuAction()->setVisible(true);
    RecsListView->setVisible(true);
    ImportToolButton->setVisible(false);
    NImport->setVisible(false);
    SetToolButton->setEnabled(true);
    NCustom->setEnabled(true);
    ListMode = mode;
    LayoutColumns();
    SetStatusText(QStringLiteral("证件记录"));
    // Draws the new text immediately; the tree is loaded next in the same call, and an ordinary
    // update would wait until control is back in the event loop.
    StatusBar1->repaint();
    if (mode == ModeRecords)
        LoadRecordTree();
    else
        LoadScanRecordTree();
    ShowPageBar(false);
    (mode == ModeRecords ? FileTree : FileOTree)->setFocus();
}

// An empty style sheet removes the colour rule, so the list falls back to its normal look.
void THistoryForm::SetListSkyBlue(bool skyBlue)
{
    RecsListView->setStyleSheet(skyBlue ? QStringLiteral("QTableView { background-color: #a6caf0; }") : QString());
}

// Turns a search mode back into the browsing mode given. The search panel is closed while ListMode
// still holds the search mode; the tree is loaded after the switch, and UpdateCommandState runs
// last so that it judges the finished state.
void THistoryForm::ReturnFromRecordSearch(int mode)
{
    SetListSkyBlue(false);
    // The list gets what the left panel leaves: a window 1024 wide gives 255 and 769. At 300 the
    // rest would be 45, so 100 is asked for instead.
    Splitter1->setSizes({255, std::max(width() - 255, 100)});
    SearClosechButtonClick();
    ListMode = mode;
    if (mode == ModeRecords)
        LoadRecordTree();
    else
        LoadScanRecordTree();
    MoreOptionsShown = false;
    SearchToolButton->setVisible(true);
    NFind->setVisible(true);
    ReturnToolButton->setToolTip(QStringLiteral("返回到读卡验证窗口"));
    (mode == ModeRecords ? FileTree : FileOTree)->setFocus();
    Button3->setEnabled(false);
    UpdateCommandState();
}

// Goes one step back. From a search the window stays open and returns to the matching lists; from
// any other mode the browser is left for the main window.
void THistoryForm::ReturnToolButtonClick()
{
    ClearVirtualList();
    switch (ListMode) {
    case ModeRecordSearch:
        ReturnFromRecordSearch(ModeRecords);
        break;
    case ModeScanSearch:
        ReturnFromRecordSearch(ModeScans);
        break;
    case ModeWatchListSearch:
        ReturnFromWatchListSearch();
        break;
    default:
        // The fill must have ended before the query is destroyed, since ListQuery is the query the
        // list's rows come from.
        StopFill();
        ListQuery.reset();
        CloseDeal();
        break;
    }
}

void THistoryForm::RecountRecords()
{
    // Both counts or none: a count of one table alone would let saving pass
    // the record limit.
    try {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM KvoTable"));
        q.open();
        const qint64 records = q.field(0).asInteger();
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM KvoOTable"));
        q.open();
        const qint64 scans = q.field(0).asInteger();
        // Assigned only after both queries have succeeded: 120 records and 30 scans give 150. If
        // either query throws, control jumps past this line.
        if (MainForm)
            MainForm->RecordCount = int(records + scans);
    } catch (const std::exception&) {
        // Not reported; the count stays as it was.
    }
}

// Undoes what a search mode changed in the window, then falls back to ModeRecords, so the next
// opening does not start in a search. The records are counted anew because some may have been
// deleted here. It only hides this window; bringing back the main one is left to CloseDeal.
void THistoryForm::LeaveBrowser()
{
    if (ListMode == ModeRecordSearch || ListMode == ModeScanSearch) {
        SetListSkyBlue(false);
        Splitter1->setSizes({255, std::max(width() - 255, 100)});
        Button3->setEnabled(false);
    } else if (ListMode == ModeWatchListSearch) {
        LeaveWatchListSearchPanel();
        UpdateCommandState();
    }
    ListMode = ModeRecords;
    RecountRecords();
    hide();
}

void THistoryForm::CloseDeal()
{
    LeaveBrowser();
    if (!MainForm)
        return;
    // With the read button down the program goes back to looking for cards; otherwise the main
    // window is simply shown. Without a main window the browser is just hidden.
    if (MainForm->ReadIdButton->isChecked())
        MainForm->ResumeCardFinding();
    else
        MainForm->show();
}

void THistoryForm::FormClose()
{
    ClearVirtualList();
    CloseDeal();
}

void THistoryForm::closeEvent(QCloseEvent* event)
{
    // Hidden, never destroyed, by the close box.
    RunGuarded(this, [this] { FormClose(); });
    event->accept();
}

// Leaves the browser from any mode. In a search mode ReturnToolButtonClick only goes back to the
// lists and the window stays visible, so CloseDeal must follow. In a browsing mode it has already
// closed, and the visibility test prevents a second CloseDeal.
void THistoryForm::NExitClick()
{
    StopFill();
    ReturnToolButtonClick();
    if (isVisible())
        CloseDeal();
}

// Translates the chosen captions into indexes, stores them in the Config table and only then
// applies them. A cancelled chooser returns nothing and changes nothing.
void THistoryForm::SetToolButtonClick()
{
    const std::optional<QStringList> chosen = ChooseColumns();
    if (!chosen)
        return;
    // Both modes store plain indexes, so the same Cols text applies to either caption table; only
    // the lookup of the chosen captions depends on the mode.
    const auto& captions = IsScanMode(ListMode) ? ScanColumnCaptions : RecordColumnCaptions;
    std::array<std::uint8_t, 12> map{};
    int count = 0;
    QString cols;
    for (const QString& caption : *chosen) {
        // Finds the index of each caption, in the order chosen. Captions 2, 0 and 5 give the map
        // 2, 0, 5, a count of 3 and the text "205". A caption that is not found is left out, and
        // the map's 12 places are never exceeded.
        for (int k = 0; k < HistoryColumnCount && count < int(map.size()); ++k) {
            if (caption == captions[std::size_t(k)]) {
                map[std::size_t(count++)] = std::uint8_t(k);
                // One character per column is enough because k stays below HistoryColumnCount,
                // which FormCreate sets to 10 at most; a larger count would need another format.
                cols += QChar(u'0' + k);
                break;
            }
        }
    }
    // As the other settings: the columns change only with the Config row, so
    // the list never shows columns that the next start would not.
    bool stored = false;
    try {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("UPDATE Config SET Cols = :cols"));
        q.setParam(QStringLiteral("cols"), cols);
        // A table without its row takes no value: that is a failure too.
        stored = q.execSql() > 0;
    } catch (const std::exception&) {
        stored = false;
    }
    if (!stored) {
        dialogs::message(this, QStringLiteral("设置保存到数据库失败!"), QStringLiteral("错误"), dialogs::Icon::Error);
        return;
    }
    // Map and count belong together and are replaced before the layout is redone. Until here the
    // new choice was held in local variables, so a failed store leaves the list untouched.
    ColumnMap = map;
    ColumnCount = count;
    LayoutColumns();
}

void THistoryForm::Kvo640H1Click()
{
    const QString title = QStringLiteral("居民身份证阅读器Kvo520使用指南");
    // A guide that is already open is recognised by its window title and brought to the front, so
    // repeated calls do not open it again. The title must therefore match the one the help viewer
    // shows.
    if (const auto viewer = systemlayer::findTopLevelWindow(QString(), title)) {
        systemlayer::restoreAndActivate(*viewer);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(systemlayer::programFolder() + QStringLiteral("Kvo520 Help.chm")));
}

void THistoryForm::A3Click()
{
    if (ToForm)
        ToForm->show();
}

void THistoryForm::SystemTimerTimer()
{
    StatusPanel1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy年MM月dd日HH时mm分")));
}

// Texts for panel 0 should go through here: setting the label directly would change the display
// without emitting StatusTextChanged.
void THistoryForm::SetStatusText(const QString& text)
{
    StatusPanel0->setText(text);
    emit StatusTextChanged(text);
}

QString THistoryForm::StatusText() const
{
    return StatusPanel0->text();
}

void THistoryForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The rectangle is in the coordinates of the status bar, the label's parent, not in those of
    // the window.
    StatusPanelRect = StatusPanel1->geometry();
}

bool THistoryForm::event(QEvent* event)
{
    // While drawing is held the changes stay marked; they are drawn at once
    // when it is let go.
    if (event->type() == QEvent::UpdateRequest && drawingHeld_) {
        // However many requests arrive while drawing is held, one flag is enough, as a single
        // later request draws all the marked changes. Returning true keeps the base class from
        // drawing now.
        drawingDue_ = true;
        return true;
    }
    return QMainWindow::event(event);
}

// The hold is a flag and not a counter: a second hold changes nothing, and the first release ends
// it.
void THistoryForm::HoldDrawing(bool held)
{
    if (held == drawingHeld_)
        return;
    drawingHeld_ = held;
    if (!held && drawingDue_) {
        drawingDue_ = false;
        // Replaces the request that event() swallowed; without it the marked changes could stay
        // undrawn. The low priority lets other waiting events go first, and the event queue takes
        // ownership of the new event.
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

void THistoryForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (windowState() & Qt::WindowMinimized) {
        // Minimising the history window minimises the whole program.
        RestoreState = change->oldState() & ~Qt::WindowMinimized;
        RestorePending = true;
        // Only a visible main window is minimised, because showMinimized would also bring a hidden
        // one onto the taskbar.
        if (MainForm && MainForm->isVisible())
            MainForm->showMinimized();
    } else if (RestorePending) {
        ApplicationEvents1Restore();
    }
}

// Acts only after a recorded minimising. Without that test an ordinary change, such as maximising,
// would be overwritten by an old RestoreState.
void THistoryForm::ApplicationEvents1Restore()
{
    if (!RestorePending)
        return;
    setWindowState(RestoreState);
    RestorePending = false;
}

// When the list loses the focus, delete stays available only for a multiple choice in the list or
// in either tree: one row and three tree nodes keep it on, one of each turns it off. Export goes
// off in every case.
void THistoryForm::RecsListViewExit()
{
    const bool several = SelectedRowCount() > 1 || FileTree->selectedItems().size() > 1
                         || FileOTree->selectedItems().size() > 1;
    DelToolButton->setEnabled(several);
    NDel->setEnabled(several);
    ExportToolButton->setEnabled(false);
    NExport->setEnabled(false);
}

// Both tests ask for at least two selected rows, but delete also accepts several chosen tree
// nodes, while export works on list rows alone.
void THistoryForm::FileTreeExit()
{
    DelToolButton->setEnabled(SelectedRowCount() > 1 || FileTree->selectedItems().size() > 1);
    ExportToolButton->setEnabled(SelectedRowCount() >= 2);
}

// The same rule for the scan tree, with its own nodes counted in place of those of FileTree.
void THistoryForm::FileOTreeExit()
{
    DelToolButton->setEnabled(SelectedRowCount() > 1 || FileOTree->selectedItems().size() > 1);
    ExportToolButton->setEnabled(SelectedRowCount() >= 2);
}
