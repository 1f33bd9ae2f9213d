#pragma once
// One row of the history list and the column tables of the record modes.
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

// One history-list row. The record modes use eleven cells (cell i holds the
// column of caption index i, cell 10 the record's number); a watch list one
// cell per shown column of its table. The cells are kept packed in one text,
// so that 200000 rows cost one allocation each.
class ListItemData {
public:
    int RecNo = 0; // 1-based position in the bound query
    bool Loaded = false;

    // Empty for a cell the row does not have.
    QString Cell(int index) const;
    int CellCount() const { return packed_.isEmpty() ? 0 : packed_.at(0).unicode(); }
    std::vector<QString> Cells() const;
    // At most 65535 characters are kept of a row; cells past them are empty.
    void SetCells(const std::vector<QString>& cells);

    // Writes a row's cells one after the other straight into their packed
    // text, with the same limit as SetCells.
    class Packer {
    public:
        explicit Packer(int count);
        // The current cell's text is appended here.
        QString& Text() { return packed_; }
        void EndCell();
        // The row gets the cells in an allocation of their size.
        void Finish(ListItemData& row);

    private:
        // The thread's buffer, reused from row to row.
        QString& packed_;
        int count_;
        int done_ = 0;
    };

private:
    // [cell count][end of each cell][the cells' texts]
    QString packed_;
};

// The record modes' cells: the ten caption indexes and the number.
inline constexpr int RecordCellCount = 11;
inline constexpr int RecordNumberCell = 10;

// The list modes of the history window.
enum ListModes : int {
    ModeRecords = 1,
    ModeRecordSearch = 2,
    ModeWatchList = 4,
    ModeWatchListSearch = 5,
    ModeScans = 6,
    ModeScanSearch = 7,
};
inline bool IsWatchListMode(int mode) { return mode == ModeWatchList || mode == ModeWatchListSearch; }
inline bool IsScanMode(int mode) { return mode == ModeScans || mode == ModeScanSearch; }
inline bool IsRecordMode(int mode) { return mode == ModeRecords || mode == ModeRecordSearch; }

// Caption tables by caption index.
extern const std::array<QStringView, 10> RecordColumnCaptions;
extern const std::array<QStringView, 10> ScanColumnCaptions;

// Columns offered in the record modes: 10, or 9 (without 证件类型) for a
// reader without scanner. Set when the history window is created.
extern int HistoryColumnCount;

struct ColumnGeometry {
    int width;
    int least;
    int greatest;
};

// The geometry of a record column by caption index (0-9).
ColumnGeometry RecordColumnGeometry(int index);
// The geometry of a watch-list column by its caption, the first matching rule deciding.
ColumnGeometry WatchListColumnGeometry(const QString& caption);

// The caption of an index in a mode: the record table in modes 1 and 2, the
// scan table in 6 and 7, empty otherwise.
QString ColumnCaption(int mode, int index);

// The shown columns from the Cols setting: each digit below columnCount in
// order, repeats kept, everything else skipped, at most columnCount of them;
// 0-4 when there is none.
std::vector<std::uint8_t> ParseColumnMap(const QString& cols, int columnCount);
