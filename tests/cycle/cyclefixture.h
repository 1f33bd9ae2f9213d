#pragma once
// The main window on a set-up installation with the simulated reader on
// USB port 1001, its timers ticked by hand.
#include "installation.h"
#include "simreader.h"

#include "dialogs.h"
#include "sound.h"

#include <QStringList>
#include <gtest/gtest.h>

class TMainForm;

namespace testsupport {

struct CycleConfig {
    bool autoSave = true;
    int clearSeconds = 0;
    int saveInterval = 5;
    int beepType = 1;
    int samMode = 1;
    int findCardMode = 1;
    QByteArray device = "port = 1001\ntrace = yes\n";
};

class CycleTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates the main window and the settings dialog and opens the port.
    void create(const CycleConfig& config = {});
    TMainForm& form();

    // One tick of FindCardTimer, then of each timer it switched on, as far
    // as the chain goes without waiting for the card's removal.
    void readCard();
    // Lets the removal watcher notice that the card went; false when it did not end.
    bool waitForWatcher(int timeoutMs = 30000);
    // Runs the event loop until the condition holds; false on time-out.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

    QString tip() const;
    bool tipIsRed() const;
    int countKvo(const QString& table) const;

    Installation inst;
    SimReader reader{"port = 1001\ntrace = yes\n"};
    dialogs::RecordingDialogs dialogs;
    systemlayer::RecordingSound sound;
};

} // namespace testsupport
