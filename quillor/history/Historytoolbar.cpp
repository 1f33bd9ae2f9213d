// The history window's toolbar commands that switch panels: into the
// record or watch-list search and out of it, the column chooser, and the
// watch-list page bar.
#include "History.h"

#include "listing/Customsetdlg.h"
#include "reading/Forms.h"


// The search panel of the record modes, and the watch-list search.
void THistoryForm::SearchToolButtonClick()
{
    if (ListMode == ModeRecords || ListMode == ModeScans)
        EnterRecordSearch();
    else if (ListMode == ModeWatchList)
        EnterWatchListSearch();
}

// The watch-list search panel and its fields in place of the tree.
void THistoryForm::EnterWatchListSearch()
{
    ListMode = ModeWatchListSearch;
    ReturnToolButton->setToolTip(QStringLiteral("返回到历史记录浏览窗口"));
    SearchToolButton->setVisible(false);
    NFind->setVisible(false);
    BlacklistTree->setVisible(false);
    Panel11->setVisible(true);
    LoadWatchListFields();
    SecachBlBtn->setEnabled(true);
}

// The column chooser: the captions of its right-hand list in order.
std::optional<QStringList> THistoryForm::ChooseColumns()
{
    if (!CustomSetDlg)
        return std::nullopt;
    QStringList shown;
    for (int c = 0; c < ListColumnCount(); ++c)
        shown << ListColumnCaption(c);
    CustomSetDlg->FillColumnLists(ListMode, shown);
    if (CustomSetDlg->exec() != QDialog::Accepted)
        return std::nullopt;
    return CustomSetDlg->ShownCaptions();
}

// The watch-list page bar.
void THistoryForm::ShowPageBar(bool shown)
{
    Panel15->setVisible(shown);
}

// Closes the search panel and shows the record groups again.
void THistoryForm::SearClosechButtonClick()
{
    SearchPanel->setVisible(false);
    RecordsPage->setVisible(true);
    SearchToolButton->setEnabled(true);
    NFind->setEnabled(true);
    PrintToolButton->setEnabled(false);
    NPrint->setEnabled(false);
    ClearVirtualList();
    DelToolButton->setVisible(true);
}
