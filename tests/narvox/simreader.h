#pragma once
// A simulated card reader in a temporary device folder, named by
// NARVOX_DEVICE while the fixture lives, driven through narvox-card.
#include "testdir.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testsupport {

class SimReader {
public:
    // device.ini's contents; without any, the folder is created with no device.ini
    // (the default reader) only when a card is laid.
    explicit SimReader(const QByteArray& deviceIni = {});
    ~SimReader();
    SimReader(const SimReader&) = delete;
    SimReader& operator=(const SimReader&) = delete;

    QString folder() const { return folder_; }
    void setDevice(const QByteArray& ini) const;

    // Runs narvox-card on this device folder; the exit code, with stdout and stderr in output.
    int command(const QStringList& args, QString* output = nullptr) const;
    // Writes a card file beside the sample photo (photo.jpg) and lays it.
    int put(const QByteArray& cardText, QString* output = nullptr) const;
    int remove() const;
    // Writes a file beside the card files (raw blocks, photos); returns its path.
    QString writeCardFile(const QString& name, const QByteArray& bytes) const;
    QString cardsFolder() const { return dir_.file(QStringLiteral("cards")) + u'/'; }

    // calls.log and signals.log, without their times.
    QStringList calls() const;
    QStringList signalLog() const;

private:
    TempDir dir_;
    QString folder_;
};

// A friendly card file of a valid made-up card, with the given keys replaced
// (a null value leaves the key out; keys not in the card are added).
QByteArray cardText(const QList<QPair<QString, QString>>& changes = {});

// Closes every port of the simulator, so that one test's open ports do not leak into the next.
void closeAllPorts();

} // namespace testsupport
