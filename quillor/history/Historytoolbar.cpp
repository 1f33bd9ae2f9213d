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

// The watch-list search panel and its fields in place of the tree; without
// a list there is nothing to search.
void THistoryForm::EnterWatchListSearch()
{
    if (BlacklistTree->topLevelItemCount() == 0)
        return;
    ReturnToolButton->setToolTip(QStringLiteral("返回到核查名单浏览窗口"));
    Panel11->setVisible(true);
    RecordsPage->setItemText(RecordsPage->indexOf(BlackListGroup), QStringLiteral("核查名单查找"));
    SetGroupShown(RecsGroup, false);
    SetGroupShown(RecsOGroup, false);
    ListMode = ModeWatchListSearch;
    SearchToolButton->setVisible(false);
    NFind->setVisible(false);
    NFind->setEnabled(false);
    ImportToolButton->setEnabled(false);
    CommonSearchGroup->setEnabled(false);
    ComplexSearchGroup->setEnabled(false);
    ClearVirtualList();
    SetStatusText(QStringLiteral("查找就绪"));
    StatusBar1->repaint();
    SetListSkyBlue(true);
    UpdateCommandState();
    BlacklistTree->setVisible(false);
    DelToolButton->setVisible(false);
    NDel->setVisible(false);
    LoadWatchListFields();
    SecachBlBtn->setEnabled(true);
    SecachBlBtn->setFocus();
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
