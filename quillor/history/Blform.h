#pragma once
// The browser of a read card's watch-list hits: one node per list that holds
// the card, and the matching rows of the chosen list.
#include "query.h"
#include "reading/Watchlist.h"
#include "ui_BLFrm.h"

#include <QDialog>
#include <QList>
#include <QTreeWidgetItem>

#include "Watchcolumns.h"

// A node of TreeView1; it owns the lookup that found its list's rows.
class WatchHitNode : public QTreeWidgetItem {
public:
    explicit WatchHitNode(const WatchHitMatch& match);
    const WatchHitMatch Match;
};

class TBLFrm : public QDialog, public Ui::TBLFrm {
    Q_OBJECT
public:
    explicit TBLFrm(QWidget* parent = nullptr);

    // Removes every node with its lookup.
    void ClearHits();
    void AddHit(const WatchHitMatch& match);
    // Selects and focuses the first node, which shows its rows.
    void SelectFirstHit();

    // Shows the rows of the selected node; a failing lookup leaves the rows shown.
    void TreeView1Change(QTreeWidgetItem* node);
    // Shows the photo of the selected row in the popup.
    void ListView1DblClick();
    void FormClose();

    void done(int result) override;

    database::Query ADOQuery1; // the rows of the selected node, open until the next or the closing

private:
    void fillRows();
    QList<ColumnWidth> limits_; // per column of ListView1
};

// The item role that holds a row's 1-based position in ADOQuery1 when its
// photo holds data, else 0.
inline constexpr int PhotoRowRole = Qt::UserRole + 1;
