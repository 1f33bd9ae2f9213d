#pragma once
// TKVODB, the main program's access to the records database: it stores a
// chip-card read or a scanned document with its day row, prunes day rows
// that lost their records, measures files of the program folder and
// removes a folder tree. Callers create one, call one operation and delete it.
#include <QString>

class CiDCard;
class QDateTime;

// The read time printed on the card page: set by a successful or failed
// card save, emptied when the display is cleared.
extern QString ReadTimeText;
// A time as the records and the card page write it: "%d-%d-%d %d:%d:%d".
QString SaveTimeText(const QDateTime& t);

// The Jet connection string of a database file of the program folder, with
// the installation's database password.
QString DatabaseConnectionString(const QString& fileName);

class TKVODB {
public:
    // Builds ConnectionString for Kvo.mdb; opens nothing.
    TKVODB();
    virtual ~TKVODB();

    // One KvoTable row for the card and, the first time on a day, its
    // ReadingDate row, in one transaction: false when either fails, and then
    // nothing is stored. Sets ReadTimeText to the save time written.
    bool AddCardRecord(const CiDCard& card);
    // One KvoOTable row with the columns of the document type (1 first-
    // generation card, 2 driving permit, anything else passport) and its
    // ReadingODate row, in one transaction.
    bool AddScanRecord(const CiDCard& card, int docType);

    // With true, removes the ReadingDate rows whose day has no KvoTable
    // record; with false, the blacklistdate rows of KvoDL.mdb whose day has
    // no blacklist row. False when a statement failed (earlier removals stay).
    bool PruneDates(bool records);
    // The same for ReadingODate and KvoOTable; false: as PruneDates(false).
    bool PruneScanDates(bool records);

    // Removes the folder with everything below it, never following a
    // symbolic link (a link is removed, not what it points to). True when
    // nothing of it is left, also when it did not exist.
    bool DeleteFolder(const QString& path);

    // Size in KB (rounded down) of a file of the program folder; 0 when it
    // cannot be opened.
    int FileSizeKB(const QString& fileName);

    QString ConnectionString;
};
