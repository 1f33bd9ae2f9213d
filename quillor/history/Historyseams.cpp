// The history window's commands whose work belongs to later parts of the
// program: each is the one place where that part attaches. Until it does,
// the command does nothing.
#include "History.h"

#include "listing/Customsetdlg.h"
#include "reading/Forms.h"

// Printing of the list with its preview.
void THistoryForm::PrintButtonClick() {}

// The search panel of the record modes, and the watch-list search.
void THistoryForm::SearchToolButtonClick() {}

// Importing a watch-list folder.
void THistoryForm::ImportToolButtonClick() {}

// The watch-list group: its tree of lists and their pages.
void THistoryForm::BlackListGroupOpen() {}
void THistoryForm::LoadWatchListTree() {}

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
}
