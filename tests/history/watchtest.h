#pragma once
// Watch-list tests on a fresh installation: an import host that records
// what the window would show, and short ways to read the databases.
#include "history/Watchimport.h"
#include "dbfixture.h"
#include "dialogs.h"
#include "watchfolder.h"

#include <QStringList>

namespace testsupport {

class RecordingImportHost : public watchlist::WatchImportHost {
public:
    QStringList statuses;
    QList<bool> reloads; // the selectFirst of each tree reload
    int fillStops = 0;
    bool waiting = false;

    QWidget* owner() override { return nullptr; }
    void setStatusText(const QString& text) override { statuses.append(text); }
    void setWaitCursor(bool wait) override { waiting = wait; }
    void stopListFill() override { ++fillStops; }
    void reloadWatchListTree(bool selectFirst) override { reloads.append(selectFirst); }
};

class WatchListTest : public DatabaseTest {
protected:
    // Writes the folder under the test's folder and imports it.
    watchlist::WatchImportResult import(const WatchFolder& fixture, const QString& name = QStringLiteral("in"));
    watchlist::WatchImportResult importFolder(const QString& folder);

    // The rows of a statement, cells joined by "|", NULL as "<null>".
    QStringList rows(const QString& connection, const QString& sql);
    QStringList watchTables();
    // Names of the indexes of a list table, as the layer stores them.
    QStringList indexesOf(const QString& table);

    dialogs::RecordingDialogs dialogs_;
    RecordingImportHost host_;
    std::vector<watchlist::HeaderItem> items_;
};

} // namespace testsupport
