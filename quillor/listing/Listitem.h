#pragma once
// One row of the history list and the column tables of the record modes.
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace database {
class Dataset;
class StoredRows;
} // namespace database

// The cells of the rows of one fill, side by side in large chunks, and the
// query rows that cells holding a stored text read it from. The rows that
// have cells here hold the store; the last one to go frees it.
class ListCellStore {
public:
    // Holds a store.
    class Ref {
    public:
        Ref() = default;
        explicit Ref(ListCellStore* store);
        Ref(const Ref& other) : Ref(other.store_) {}
        Ref(Ref&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
        Ref& operator=(Ref other) noexcept
        {
            std::swap(store_, other.store_);
            return *this;
        }
        ~Ref();
        ListCellStore* get() const { return store_; }
        explicit operator bool() const { return store_ != nullptr; }

    private:
        ListCellStore* store_ = nullptr;
    };

    // A store for cells of the query's rows.
    static Ref For(const database::Dataset& query);

    const database::StoredRows& Rows() const { return *rows_; }
    // Room for one row's cells. Only the one thread that fills the rows
    // calls this, before the rows are handed on.
    std::uint8_t* Allocate(std::size_t size);

private:
    friend class ListItemData;
    explicit ListCellStore(std::shared_ptr<const database::StoredRows> rows);
    void Retain();
    void Release();

    std::atomic<int> refs_{0};
    std::shared_ptr<const database::StoredRows> rows_;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::size_t chunkSize_ = 0;
    std::size_t used_ = 0;
};

// One history-list row. The record modes use eleven cells (cell i holds the
// column of caption index i, cell 10 the record's number); a watch list one
// cell per shown column of its table. A row's cells are kept in one block:
// a cell whose characters all lie below 256 (times, dates, numbers) at one
// byte a character, any other at two, a text many rows share by its number,
// and a cell that is a stored text of the query unchanged (names, addresses,
// numbers, dates) as the place of that text in the query's rows, decoded
// when the cell is read.
class ListItemData {
public:
    // 1-based position in the bound query; set before the row gets its cells
    // and kept after, as their stored texts may be found by it.
    int RecNo = 0;
    bool Loaded = false;

    ListItemData() = default;
    ListItemData(const ListItemData&) = delete;
    ListItemData& operator=(const ListItemData&) = delete;
    ~ListItemData();

    // The row's cells are those of a record of the store's rows (0-based),
    // written out each time one is read: nothing is made for the row.
    void ReferTo(ListCellStore& store, int sourceRow);

    // Empty for a cell the row does not have.
    QString Cell(int index) const;
    int CellCount() const;
    std::vector<QString> Cells() const;
    void SetCells(const std::vector<QString>& cells);

    // Writes a row's cells one after the other and gives the row all of them
    // in one block.
    class Packer {
    public:
        // Stored-text cells read row sourceRow (0-based) of the store's rows;
        // without a store the row owns its block and has no such cells.
        explicit Packer(int count, ListCellStore* store = nullptr, int sourceRow = 0);
        // The current cell's text is appended here.
        QString& Text() { return text_; }
        void EndCell();
        // The current cell is the stored text of a column (below 256) of the
        // source row, or its first length characters (below 256). Only with
        // a store.
        void StoredCell(int column, int length = 0);
        // The current cell is SharedCellText(index).
        void SharedCell(int index);
        void Finish(ListItemData& row);

    private:
        struct Spec {
            std::uint32_t first; // a text's start in text_; a stored text's column; a shared text's index
            std::uint32_t last;  // a text's end; a stored text's length kept, 0 for all
            std::uint8_t kind;
        };
        // The thread's buffers, reused from row to row.
        QString& text_;
        std::vector<Spec>& specs_;
        ListCellStore* store_;
        int sourceRow_;
        int count_;
        std::uint32_t start_ = 0; // of the current cell's text in text_
    };

private:
    void Release();

    // A row referring to its record keeps only the record's row.
    bool byReference_ = false;
    union {
        // [cell count: 2][flags: 1][source row: 4, when stored texts come
        // from another row than RecNo's][kinds: 2 bits a cell][end of each
        // cell in the data: 1, 2 or 4][data]
        const std::uint8_t* cells_ = nullptr;
        std::uint32_t sourceRow_;
    };
    // Holds cells_ and the rows that stored-text cells read; none when the
    // row owns cells_.
    ListCellStore* store_ = nullptr;
};

// The texts that cells of many rows share, kept in a cell by their number:
// the nations, the sexes and the document types (defined with the cell
// formats). Empty past the last.
QStringView SharedCellText(int index);

// The record modes' cells: the ten caption indexes and the number.
inline constexpr int RecordCellCount = 11;
inline constexpr int RecordNumberCell = 10;

// A cell of a record (not scanned) whose dates are canonical and whose
// numbers and texts are stored as such, written out from its row (0-based).
QString RecordCellText(const database::StoredRows& rows, int row, int index);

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
