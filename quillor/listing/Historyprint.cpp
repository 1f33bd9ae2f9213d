// The history window's print command: the list as the print dialog chose
// it, with the list preview behind the dialog's preview button.
#include "history/History.h"

#include "Previewform.h"
#include "Toprintdlg.h"
#include "dialogs.h"
#include "reading/Forms.h"
#include "reading/Mainform.h"

#include <QItemSelectionModel>

#include <algorithm>

int THistoryForm::PrintRowCount() const { return ListItemCount(); }
int THistoryForm::PrintColumnCount() const { return ColumnCount; }
QString THistoryForm::PrintCaption(int column) const { return ListColumnCaption(column); }

// The column counts the list's shown columns; ColumnMap turns it into the cell index inside the
// row's stored record, so print layout code must not index the record with it directly.
QString THistoryForm::PrintCell(int row, int column) const
{
    return GetItemData(row)->Cell(ColumnMap[std::size_t(column)]);
}

QString THistoryForm::PrintFaceName() const
{
    return MainForm ? MainForm->CardFontName : QString();
}

// Nothing opens for an empty list or without the print dialog. The layout is calculated before the
// dialog appears because its page label and both page spinners need PrintPageCount; a
// ListPrintError there ends the command with a warning.
void THistoryForm::PrintButtonClick()
{
    PrintingToPrinter = true;
    if (ListItemCount() == 0 || !ToPrintDlg)
        return;
    SelectedIndexes.clear();
    try {
        MeasureColumns();
        CalcPrintLayout();
    } catch (const ListPrintError&) {
        dialogs::message(this, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"), QStringLiteral("警告"),
                         dialogs::Icon::Warning);
        return;
    }
    for (const QModelIndex& index : RecsListView->selectionModel()->selectedRows())
        SelectedIndexes.push_back(index.row());
    // selectedRows gives no promise of row order, so the indexes are sorted to follow the list
    // from top to bottom.
    std::sort(SelectedIndexes.begin(), SelectedIndexes.end());
    const int s = int(SelectedIndexes.size());
    ToPrintDlg->SelectRadio->setEnabled(s > 0);

    ToPrintDlg->PageNumLabel->setText(QStringLiteral("共有%1页").arg(PrintPageCount));
    ToPrintDlg->PrintKind = 1;
    ToPrintDlg->ItemNumberLabel->setText(QStringLiteral("共选中%1项").arg(s));
    ToPrintDlg->UpDown1->setRange(1, PrintPageCount);
    ToPrintDlg->UpDown2->setRange(1, PrintPageCount);
    ToPrintDlg->UpDown1->setPosition(1);
    ToPrintDlg->UpDown2->setPosition(PrintPageCount);
    ToPrintDlg->EnableRange();
    // The dialog can ask for a new layout while it is open; a printer error then comes back as 0
    // pages instead of an exception crossing the dialog.
    ToPrintDlg->ListPrintLayout = [this] {
        try {
            return CalcPrintLayout();
        } catch (const ListPrintError&) {
            return 0;
        }
    };
    ToPrintDlg->ShowListPreview = [this] {
        if (!PreviewForm)
            return;
        PreviewForm->List = this;
        PreviewForm->exec();
    };
    if (ToPrintDlg->exec() == QDialog::Accepted) {
        // The window takes no input while PrintList runs over its rows.
        setEnabled(false);
        PrintList(ToPrintDlg->ListChoice());
        setEnabled(true);
    }
    SelectedIndexes.clear();
}
