#pragma once
// The history window with the record detail dialog on a set-up
// installation, and records made for it.
#include "installation.h"
#include "waituntil.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class THistoryForm;

namespace testsupport {

// One stored record; empty texts are NULL.
struct StoredRecord {
    QString readTime = QStringLiteral("2024-05-06 10:00:00");
    QString name = QStringLiteral("张三");
    int sex = 1;
    int nation = 1;
    QString birth = QStringLiteral("1980-5-7");
    QString address = QStringLiteral("北京市东城区某某路1号");
    QString code = QStringLiteral("11010119800507001X");
    QString agency = QStringLiteral("北京市公安局东城分局");
    QString validFrom = QStringLiteral("2010-05-12");
    QString validTo = QStringLiteral("2030-05-12");
    QStringList newAddresses;
    int docType = 0; // a scanned record's 证件类型; 0 for a chip-card record
    QByteArray photo;
};

class HistoryTest : public ::testing::Test {
protected:
    void TearDown() override;

    // The detail dialog, the photo popup and the history window, created as
    // at start-up with the given program type.
    void create(int programType = 0);
    THistoryForm& form();

    // Adds a record and its day row.
    void addRecord(const StoredRecord& record);
    // n chip-card records on one day, a second apart from 08:00:00, named 人1 ... 人n.
    void addRecords(const QDate& day, int n);
    void addDay(const QString& table, const QDate& day);
    // Selects a day node of the open tree by its texts and waits for its fill.
    void pickDay(const QString& year, const QString& month, const QString& day, bool scanned = false);
    // Waits until no fill runs.
    bool waitForFill();

    Installation inst;
};

} // namespace testsupport
