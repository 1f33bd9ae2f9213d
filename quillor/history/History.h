#pragma once
// The history window: the stored reads, the scanned documents and the
// imported watch lists, browsed by year, month and day, searched, printed,
// exported and deleted. Its units:
//   History.cpp           creation, groups, modes, return and close roads, clock, help, about
//   Historytrees.cpp      the record trees, day lists, list selection and double-click
//   Historytoolbar.cpp    entering and closing the search panels, the column chooser, the page bar
//   Historysearch.cpp     the common search and its scope list; Historyadvanced.cpp the advanced search
//   Historydelete.cpp     the delete command
//   Historywatch.cpp      the watch lists: group, tree, page bar, search panel, import
//   listing/Virtuallistview.cpp  the list engine (columns, rows, sorting, command state)
//   listing/Listviewfill.cpp     the fill thread and its batches
#include "Advancedsearch.h"
#include "history/Watchfolder.h"
#include "history/Watchpages.h"
#include "listing/Listitem.h"
#include "listing/Listprint.h"
#include "ui_HistoryForm.h"

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QImage;
class QLineEdit;
class QTableWidget;
class QLabel;
class QProgressBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ListViewFillThread;
class RecordListModel;
namespace database {
class Query;
}

// The node of a record tree the user last clicked: four-digit year,
// two-digit month and day, "0" for a level not picked.
struct TreePick {
    QString Year = QStringLiteral("0");
    QString Month = QStringLiteral("0");
    QString Day = QStringLiteral("0");
};

class THistoryForm : public QMainWindow, public Ui::THistoryForm, public ListPrinter {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget* parent = nullptr);
    ~THistoryForm() override;

    // --- Fields shared by the list engine and the window's commands.
    std::array<std::uint8_t, 12> ColumnMap{}; // caption indexes in display order
    int ColumnCount = 0;
    int ListMode = 0;
    ListViewFillThread* FillThread = nullptr; // the running fill, or none
    std::vector<std::unique_ptr<ListItemData>> ItemList;
    std::unique_ptr<database::Query> ListQuery; // the query the list shows, owned
    QTreeWidgetItem* ReselectNode = nullptr;
    int WatchListRowCount = 0;
    QRect StatusPanelRect;

    // --- The window's own state.
    Qt::WindowStates RestoreState = Qt::WindowNoState;
    bool RestorePending = false;
    bool RecordTreeLoaded = false;
    bool ScanTreeLoaded = false;
    TreePick RecordTreePick;
    TreePick ScanTreePick;
    bool MoreOptionsShown = false;
    int WatchListPage = 1; // the shown page of a watch list, from 1

    // --- The list engine.
    void InitVirtualList();
    void LayoutColumns();
    void AttachRecordset(std::unique_ptr<database::Query> query);
    void ClearVirtualList();
    ListItemData* GetItemData(int index) const; // throws std::out_of_range outside ItemList
    void ClearItemData();
    // The commands of the mode; those of disabledFirst are set off before,
    // so that the ones the mode leaves alone end off.
    void UpdateCommandState(std::span<QAction* const> disabledFirst = {});
    // The commands a threaded fill holds off until its end.
    std::array<QAction*, 13> FillHeldCommands() const;
    void SelectAllItems();
    void OnColumnClick(int column);
    void RecsListViewClick();
    // The list's item count: the rows the fill has made visible.
    int ListItemCount() const;
    void SetListItemCount(int count);
    // Watch-list columns: one per shown field, sort marks reset.
    void SetWatchListColumns(const QStringList& captions);
    int ListColumnCount() const;
    QString ListColumnCaption(int column) const;
    int SelectedRowCount() const;
    // Next sort of that column is ascending (1) or descending (0).
    std::vector<int> SortMarks;

    // --- The fill.
    int LoadItemRange(int from, int to);
    void FillThreadDone(ListViewFillThread* sender);
    // Asks the running fill to stop and waits for its end; its end handler has then run.
    void StopFill();
    // While held, the window's changes are drawn not one by one but together
    // when it is let go: the fill holds it until its first rows are in.
    void HoldDrawing(bool held);
    // The completion and progress texts of the mode.
    QString FillCompletionText(int itemCount) const;
    QString FillProgressText(int rows, int from, int to) const;

    // --- Status panels: 0 the window's texts, 1 the clock.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QTimer* SystemTimer = nullptr;

    // --- Creation, groups and the roads in and out.
    void FormCreate();
    void RecsGroupOpen();
    void RecsOGroupOpen();
    void ReturnToolButtonClick();
    void LeaveBrowser();
    void CloseDeal();
    void FormClose();
    void NExitClick();
    void SetToolButtonClick();
    void Kvo640H1Click();
    void A3Click();
    void SystemTimerTimer();
    void ApplicationEvents1Restore();
    void RecsListViewExit();
    void FileTreeExit();
    void FileOTreeExit();
    // Opens a group of RecordsPage as a click on its header does.
    void OpenGroup(QWidget* group);
    bool GroupIsOpen(QWidget* group) const;
    void SetGroupShown(QWidget* group, bool shown);
    // The scanned-document group is offered with a scanner.
    bool ScanGroupOffered() const;

    // --- Record trees and day lists.
    void LoadRecordTree();
    void LoadScanRecordTree();
    void HitoryTreeSelChange(QTreeWidgetItem* node);
    void FileOTreeChange(QTreeWidgetItem* node);
    void OnSelectItem(int index, bool selected);
    void OnItemDbClick();
    void OnItemDelete();
    void FileTreeClick();
    void FileOTreeClick();
    void FileTreeCollapsed(QTreeWidgetItem* node);
    void FileOTreeCollapsed(QTreeWidgetItem* node);
    void RecsGroupMouseDown();
    void RecsOGroupMouseDown();
    // Delete and numeric-pad Del run the delete command; Ctrl+A in the list selects all.
    void TreeKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void RecsListViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // "2024年05月06日" of a day node, or nothing for another node.
    static std::optional<QString> DayNodeText(const QTreeWidgetItem* node);

    // --- Toolbar commands: export (listing/Exportlist.cpp), printing
    // (listing/Historyprint.cpp), deleting (Historydelete.cpp), search and
    // the column chooser (Historytoolbar.cpp), the watch lists (Historywatch.cpp).
    void ExportToolButtonClick();
    void PrintButtonClick();
    void DelToolButtonClick();
    void SearchToolButtonClick();
    void ImportToolButtonClick();
    void BlackListGroupOpen();
    void LoadWatchListTree();
    void ShowPageBar(bool shown);
    void SearClosechButtonClick();
    // The captions the column chooser leaves in its right-hand list, or
    // nothing when it was cancelled.
    std::optional<QStringList> ChooseColumns();

    // --- List printing (listing/Historyprint.cpp): the shown columns of the list.
    int PrintRowCount() const override;
    int PrintColumnCount() const override;
    QString PrintCaption(int column) const override;
    QString PrintCell(int row, int column) const override;
    QString PrintFaceName() const override;

    // --- Search (Historysearch.cpp: the common search; Historyadvanced.cpp: the advanced search).
    QCheckBox* SearchNameCheckBox = nullptr;
    QLineEdit* SearchNameEdit = nullptr;
    QCheckBox* SearchCodeCheckBox = nullptr;
    QLineEdit* SearchCodeEdit = nullptr;
    QCheckBox* SearchAddrCheckBox = nullptr;
    QLineEdit* SearchAddrEdit = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Panel4 = nullptr;
    QCheckBox* SeachSexCheckBox = nullptr;
    QComboBox* SeachSexComboBox = nullptr;
    QCheckBox* SeachFolkCheckBox = nullptr;
    QComboBox* SeachFolkComboBox = nullptr;
    QCheckBox* SeachBirthCheckBox = nullptr;
    QWidget* SearchBirthPanel = nullptr;
    QDateTimeEdit* SeachBirthStartDate = nullptr;
    QDateTimeEdit* SeachBirthEndDate = nullptr;
    QComboBox* SearchScopeComboBox = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* sexComboBox = nullptr;
    QComboBox* nationComboBox = nullptr;
    QDateTimeEdit* DatePicker = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button8 = nullptr;
    QTableWidget* grid = nullptr;
    AdvancedGrid AdvancedRows;
    void BuildSearchPanel();
    void BuildAdvancedSearchPanel();
    void EnterRecordSearch();
    void EnterWatchListSearch();
    // Back from the watch-list search to the lists (mode 5 to 4).
    void ReturnFromWatchListSearch();
    void CommonSearchGroupOpen();
    void ToSearch();
    void LoadSearchScope();
    void LoadScanSearchScope();
    void SearchCriterionClick(QCheckBox* box);
    void Label2Click();
    void ComplexSearchGroupOpen();
    void ComboBox1Change();
    void Button1Click();
    void Button2Click();
    void Button8Click();
    void Button6Click();
    void Button5Click();
    void Button3Click();
    // The selected grid rows as first and last data row (0-based).
    std::pair<int, int> SelectedGridRows() const;
    void ShowAdvancedRows(int select);
    // --- Watch lists: tree, pages, search and import (Historywatch.cpp).
    void BlacklistTreeChange(QTreeWidgetItem* node);
    void BlacklistTreeClick();
    void BlacklistTreeExit();
    // Reads the pager's current page, of a list or of the last search, into the list.
    void LoadWatchListPage();
    void WatchPageButtonClick(watchlist::PageCommand command);
    void EditPageEnter();
    void LoadWatchListFields();
    void SearchBLComboBoxChange();
    void SearchComboBoxChange();
    void SecachBlBtnClick();
    std::unique_ptr<watchlist::WatchListPager> WatchPager;
    std::vector<watchlist::HeaderItem> ImportHeaderItems; // of the latest import
    bool WatchTreeLoading = false;

    // --- Export of the selected rows (listing/Exportlist.cpp).
    // Writes the rows (list indexes, ascending) as .txt, .xls or .html by
    // the name's extension; false when it refused or failed.
    bool ExportList(const QString& fileName, const std::vector<int>& rows);
    QProgressBar* ExportProgressBar = nullptr;

    // --- Deleting (history/Historydelete.cpp): the selected list rows from
    // the records; the delete command picks rows, tree periods or watch lists.
    void DeleteSelectedRecords();

signals:
    // Status panel 0 took a new text.
    void StatusTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectHandlers();
    void SetUpWatchLists();
    void ShowWatchPageBar();
    bool WatchListNodeSelected() const;
    void GoToWatchPage(quint32 page);
    void LoadDateTree(QTreeWidget* tree, const QString& table, TreePick& pick, bool& loaded);
    void PickNode(QTreeWidgetItem* node, const QString& table);
    void TreeClick(QTreeWidget* tree, TreePick& pick);
    void OpenRecordGroup(int mode);
    void ReturnFromRecordSearch(int mode);
    // The list's colour of the search modes, or white.
    void SetListSkyBlue(bool skyBlue);
    // The group bar, tree and commands of the lists in place of the search panel.
    void LeaveWatchListSearchPanel();
    QTreeWidget* ModeTree() const;
    void RecountRecords();
    void ApplyColumnGeometry();
    void ReleaseFinishedFills();
    void LoadScope(const QString& table);
    void RunRecordSearch(const QString& condition, const SearchStatement& statement, QPushButton* start);

    RecordListModel* model_ = nullptr;
    std::vector<std::unique_ptr<ListViewFillThread>> fills_; // owned, the running one last
    std::vector<ColumnGeometry> columnLimits_;
    bool openingGroup_ = false;
    bool drawingHeld_ = false;
    bool drawingDue_ = false; // a drawing was asked for while held
};
