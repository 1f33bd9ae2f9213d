#pragma once
// The watch-list import: one folder becomes one list table of KvoDL.mdb and
// its BLKTable row in Kvo.mdb. The whole import is one transaction over
// both files: the list is built under a staging name and takes its place
// (replacing a list of the same name) only at the end, so a failure at any
// step leaves both databases as they were. The window takes part through
// WatchImportHost; every outcome is reported there or in a message box.
#include "Watchfolder.h"

#include <QString>

#include <vector>

class QWidget;

namespace watchlist {

class WatchImportHost {
public:
    virtual ~WatchImportHost() = default;
    // Owner of the folder browser and the message boxes.
    virtual QWidget* owner() = 0;
    // The window's status text (first panel of its status bar), shown at once.
    virtual void setStatusText(const QString& text) = 0;
    virtual void setWaitCursor(bool wait) = 0;
    // Stops the list's fill thread and frees the list's query.
    virtual void stopListFill() = 0;
    // Rebuilds the tree of lists; after a successful import its first node
    // is selected.
    virtual void reloadWatchListTree(bool selectFirst) = 0;
};

struct WatchImportResult {
    enum Outcome { Cancelled, Refused, Failed, Imported } outcome = Cancelled;
    QString listName;
    qint64 rows = 0;
    double seconds = 0;
};

// The import command: asks for the folder, then imports it. headerItems
// receives the items of the header read.
WatchImportResult ImportWatchListCommand(WatchImportHost& host, std::vector<HeaderItem>& headerItems);

// Imports one folder into the databases of the two connection strings.
WatchImportResult ImportWatchListFolder(WatchImportHost& host, const QString& folder, const QString& kvo,
                                        const QString& kvodl, std::vector<HeaderItem>& headerItems);

// The status text of a finished import.
QString ImportDoneText(double seconds);

} // namespace watchlist
