#pragma once
// The watch-list check of a card, out of the window: the lists that
// BLKTable names, the lookups each of them asks for, and the signals of
// the outcome. Values are always query parameters; a table or column name
// from BLKTable that cannot be bracketed fails that lookup alone.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One BLKTable row with a priority above 0.
struct WatchList {
    QString table;      // BLKTableName, a table of KvoDL.mdb
    QString idColumn;   // bid
    qint64 idPriority = 0;
    QString nameColumn; // bname
    qint64 namePriority = 0;
};

// One lookup: the rows of the list table whose column equals the value.
// A node of the hit browser carries the one that found the card.
struct WatchHitMatch {
    QString table;
    QString column;
    QString value;
    bool operator==(const WatchHitMatch&) const = default;
};

// The name without blanks, tabs and full-width spaces, as the lists hold names.
QString RemoveNameBlanks(const QString& name);

// The lookups a list asks for, in the order they run: by ID number when its
// ID priority is above 0, by name when its name priority is; the second runs
// only when the first finds nothing. A lookup with an empty value finds
// nothing: a blank ID number or name must not match the list's empty cells.
QList<WatchHitMatch> WatchLookups(const WatchList& list, const QString& idCode, const QString& name);

// The lists of BLKTable with a priority above 0, in the table's order.
// Throws database::Error.
QList<WatchList> ReadWatchLists(const QString& kvoConnection);

// "SELECT ... FROM [table] WHERE [column]=:v" for a lookup; rowsWanted 0
// selects every column of every matching row, else the first rows' match column.
// Throws database::Error (Command) for a name that cannot be bracketed.
QString WatchLookupSql(const WatchHitMatch& match, int rowsWanted);

// Whether the list table holds a matching row. Throws database::Error.
bool HasMatchingRow(const QString& listConnection, const WatchHitMatch& match);

struct WatchListHit {
    WatchHitMatch match;
    bool firstLookup = true; // found by the list's first lookup
};

struct WatchCheck {
    QList<WatchListHit> hits;  // lists that hold the card, in BLKTable order
    QStringList failedLists;   // lists whose lookup failed; the others were still checked
    bool listsUnreadable = false; // BLKTable could not be read: nothing was checked
    bool failed() const { return listsUnreadable || !failedLists.isEmpty(); }
};

// Looks the card up in every list; with allLists false it stops at the
// first list that holds the card.
WatchCheck LookUpCard(const QString& kvoConnection, const QString& listConnection, const QString& idCode,
                      const QString& name, bool allLists);

// The alarm of a hit: the reader's three beeps unless only the PC speaker
// sounds (a second lookup's hit with BeepType other than 2), the PC
// speaker's three tones unless BeepType is 2, then the exclamation sound.
void SoundWatchListAlarm(bool firstLookup, int beepType);
// The two short tones of a card not listed (BeepType 1 only).
void SoundNotListed(int beepType);
