/*
 * Packs the cells of a list row into one compact byte block and decodes them again on reading. A
 * Packer gathers texts and references in buffers of the thread, then Finish measures them, writes
 * the block and hands it to the row; Cell finds its way back through layoutOf, endOf and kindOf.
 * The block lies either in a reference-counted store shared by many rows or in an array the row
 * owns. A row can also merely name a record of the store, whose cells are then written out at each
 * read. Finish and layoutOf must agree on the byte layout, so they change together.
 */
#include "Listitem.h"

#include "query.h"

#include <algorithm>
#include <cstring>

// --- The store.

namespace {

// Chunks grow from FirstChunk to ChunkSize: a day's list stays small, and
// a large one is cut into pieces that go back to the system when freed.
constexpr std::size_t FirstChunk = 1024;
constexpr std::size_t ChunkSize = 256 * 1024;

} // namespace

ListCellStore::Ref::Ref(ListCellStore* store) : store_(store)
{
    if (store_)
        store_->Retain();
}

ListCellStore::Ref::~Ref()
{
    if (store_)
        store_->Release();
}

ListCellStore::ListCellStore(std::shared_ptr<const database::StoredRows> rows) : rows_(std::move(rows)) {}

// The new store has a count of 0 and the returned Ref raises it to 1. Rows that take cells add
// their own holds, so the store outlives the Ref for as long as one of them needs it.
ListCellStore::Ref ListCellStore::For(const database::Dataset& query)
{
    return Ref(new ListCellStore(query.storedRows()));
}

void ListCellStore::Retain()
{
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void ListCellStore::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last hold. The
    // acquire-release order makes what other threads did with the store before letting go visible
    // ahead of the delete.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::uint8_t* ListCellStore::Allocate(std::size_t size)
{
    if (chunks_.empty() || chunkSize_ - used_ < size) {
        // Sizes double from 1024 to 2048 and on to 256 KiB; a larger request gets a chunk of
        // exactly its own size. What was left in the previous chunk stays unused.
        chunkSize_ = std::max(size, chunks_.empty() ? FirstChunk : std::min(chunkSize_ * 2, ChunkSize));
        chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(chunkSize_));
        used_ = 0;
    }
    // Growing chunks_ moves only the owning pointers, not the arrays, so blocks handed out earlier
    // keep their addresses.
    std::uint8_t* block = chunks_.back().get() + used_;
    used_ += size;
    return block;
}

// --- A row's block.

namespace {

// The values are stored in blocks at two bits a cell, so there is no room for a fifth kind.
enum Kind : std::uint8_t { OneByte = 0, TwoBytes = 1, StoredText = 2, SharedText = 3 };
// Flags: the width of the cell ends in bits 0-1 (1, 2 or 4 bytes), and
// whether a source row follows (else stored texts come from RecNo's row).
constexpr std::uint8_t HasSourceRow = 4;

struct Layout {
    int count = 0;
    int width = 1;
    bool hasSourceRow = false;
    std::uint32_t sourceRow = 0;
    const std::uint8_t* kinds = nullptr;
    const std::uint8_t* ends = nullptr;
    const std::uint8_t* data = nullptr;
};

int kindsSize(int count)
{
    return (count + 3) / 4;
}

Layout layoutOf(const std::uint8_t* block)
{
    Layout l;
    std::uint16_t count;
    // Blocks follow each other without padding and may start at an odd address, so numbers wider
    // than a byte are copied, not read through a cast pointer.
    std::memcpy(&count, block, 2);
    l.count = count;
    const std::uint8_t flags = block[2];
    l.width = 1 << (flags & 3);
    const std::uint8_t* p = block + 3;
    if (flags & HasSourceRow) {
        l.hasSourceRow = true;
        std::memcpy(&l.sourceRow, p, 4);
        p += 4;
    }
    l.kinds = p;
    l.ends = p + kindsSize(l.count);
    // With 11 cells, one-byte ends and no source row, the kinds start at byte 3, the ends at 6 and
    // the data at 17.
    l.data = l.ends + std::size_t(l.count) * std::size_t(l.width);
    return l;
}

std::uint32_t endOf(const Layout& l, int index)
{
    // Lets Cell ask for the end before cell 0 and get the start of the data.
    if (index < 0)
        return 0;
    const std::uint8_t* p = l.ends + std::size_t(index) * std::size_t(l.width);
    switch (l.width) {
    case 1:
        return *p;
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

Kind kindOf(const Layout& l, int index)
{
    // Cell 5, for example, is in bits 2-3 of the second kinds byte.
    return Kind((l.kinds[index / 4] >> (2 * (index % 4))) & 3);
}

} // namespace

ListItemData::~ListItemData()
{
    Release();
}

void ListItemData::Release()
{
    // With a store, the block is part of one of its chunks and must not be deleted here. A row by
    // reference has a store too, so cells_ is read from the union only when it really is the
    // pointer.
    if (store_)
        store_->Release();
    else
        delete[] cells_;
    byReference_ = false;
    cells_ = nullptr;
    store_ = nullptr;
}

void ListItemData::ReferTo(ListCellStore& store, int sourceRow)
{
    // Taken before the old hold is dropped: the row may be the last holder of this same store,
    // which Release would then free.
    store.Retain();
    Release();
    store_ = &store;
    byReference_ = true;
    sourceRow_ = std::uint32_t(sourceRow);
}

int ListItemData::CellCount() const
{
    if (byReference_)
        return RecordCellCount;
    return cells_ ? layoutOf(cells_).count : 0;
}

QString ListItemData::Cell(int index) const
{
    if (byReference_)
        return index >= 0 && index < RecordCellCount ? RecordCellText(store_->Rows(), int(sourceRow_), index)
                                                     : QString();
    if (!cells_)
        return {};
    const Layout l = layoutOf(cells_);
    if (index < 0 || index >= l.count)
        return {};
    // Only ends are stored. Ends of 3, 3, 7 make cell 1 empty and cell 2 the four bytes from
    // offset 3.
    const std::uint32_t begin = endOf(l, index - 1);
    const std::uint32_t size = endOf(l, index) - begin;
    const std::uint8_t* p = l.data + begin;
    switch (kindOf(l, index)) {
    case OneByte:
        return QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(size));
    case TwoBytes: {
        QString text(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(text.data(), p, size);
        return text;
    }
    case StoredText: {
        QString text;
        store_->Rows().appendStoredText(l.hasSourceRow ? int(l.sourceRow) : RecNo - 1, p[0], text);
        // The second data byte is present only when the packer was given a length to keep.
        if (size > 1)
            text.truncate(p[1]);
        return text;
    }
    case SharedText:
        return SharedCellText(p[0]).toString();
    }
    return {};
}

std::vector<QString> ListItemData::Cells() const
{
    std::vector<QString> cells;
    for (int i = 0; i < CellCount(); ++i)
        cells.push_back(Cell(i));
    return cells;
}

void ListItemData::SetCells(const std::vector<QString>& cells)
{
    Packer packer(int(cells.size()));
    for (const QString& cell : cells) {
        packer.Text().append(cell);
        packer.EndCell();
    }
    packer.Finish(*this);
}

// --- The packer.

namespace {

// One buffer for each thread means one Packer at a time on a thread: constructing a second one
// empties the texts and specs of the first.
QString& textBuffer()
{
    thread_local QString buffer;
    return buffer;
}

template <typename Spec>
std::vector<Spec>& specBuffer()
{
    thread_local std::vector<Spec> buffer;
    return buffer;
}

bool oneByteEach(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void putEnd(std::uint8_t* p, int width, std::uint32_t end)
{
    switch (width) {
    case 1:
        *p = std::uint8_t(end);
        break;
    case 2: {
        const auto v = std::uint16_t(end);
        std::memcpy(p, &v, 2);
        break;
    }
    default:
        std::memcpy(p, &end, 4);
    }
}

} // namespace

// The count is limited to what the block's two-byte count can hold; cells beyond it are dropped as
// they are ended.
ListItemData::Packer::Packer(int count, ListCellStore* store, int sourceRow)
    : text_(textBuffer())
    , specs_(specBuffer<Spec>())
    , store_(store)
    , sourceRow_(sourceRow)
    , count_(std::clamp(count, 0, 0xFFFF))
{
    // Both calls keep the memory already allocated, so later rows rarely allocate for their texts.
    text_.truncate(0);
    specs_.clear();
}

void ListItemData::Packer::EndCell()
{
    const auto end = std::uint32_t(text_.size());
    if (int(specs_.size()) >= count_) {
        text_.truncate(start_);
        return;
    }
    // OneByte is provisional here; Finish looks at the characters and may change it to TwoBytes.
    specs_.push_back(Spec{start_, end, OneByte});
    start_ = end;
}

void ListItemData::Packer::StoredCell(int column, int length)
{
    // Drops text appended but not ended, so that the next text cell begins exactly at start_.
    text_.truncate(start_);
    if (int(specs_.size()) < count_)
        specs_.push_back(Spec{std::uint32_t(column), std::uint32_t(length), StoredText});
}

void ListItemData::Packer::SharedCell(int index)
{
    text_.truncate(start_);
    if (int(specs_.size()) < count_)
        specs_.push_back(Spec{std::uint32_t(index), 0, SharedText});
}

void ListItemData::Packer::Finish(ListItemData& row)
{
    // The first call ends any text still pending and the others add empty cells, so the block has
    // exactly count_ cells.
    while (int(specs_.size()) < count_)
        EndCell();
    const int count = count_;
    // The data's size decides the width of the cell ends.
    std::size_t dataSize = 0;
    bool stored = false;
    for (Spec& spec : specs_) {
        switch (spec.kind) {
        case StoredText:
            stored = true;
            dataSize += spec.last ? 2 : 1;
            break;
        case SharedText:
            dataSize += 1;
            break;
        default: {
            const QStringView text = QStringView(text_).sliced(spec.first, spec.last - spec.first);
            spec.kind = oneByteEach(text) ? OneByte : TwoBytes;
            dataSize += spec.kind == OneByte ? text.size() : 2 * std::size_t(text.size());
        }
        }
    }
    // The row number is stored only when it differs from the one RecNo implies. RecNo must
    // therefore be set before this and not change later.
    const bool sourceRow = stored && sourceRow_ != row.RecNo - 1;
    // The last end equals dataSize and is the largest, so it alone sets the width: 255 bytes of
    // data take one-byte ends, 256 take two-byte ends.
    const int widthCode = dataSize <= 0xFF ? 0 : dataSize <= 0xFFFF ? 1 : 2;
    const int width = 1 << widthCode;
    // The cells "ab" and "李" need 3 + 1 + 2 + 4 = 10 bytes, with ends 2 and 4. This sum must match
    // byte for byte what the loop below writes.
    const std::size_t size = 3 + (sourceRow ? 4 : 0) + std::size_t(kindsSize(count))
                             + std::size_t(count) * std::size_t(width) + dataSize;
    std::uint8_t* block = store_ ? store_->Allocate(size) : new std::uint8_t[size];
    const auto count16 = std::uint16_t(count);
    std::memcpy(block, &count16, 2);
    block[2] = std::uint8_t(widthCode | (sourceRow ? HasSourceRow : 0));
    std::uint8_t* p = block + 3;
    if (sourceRow) {
        const auto source = std::uint32_t(sourceRow_);
        std::memcpy(p, &source, 4);
        p += 4;
    }
    std::uint8_t* kinds = p;
    // The block's memory is not initialized, and the loop below only ORs bits into the kinds.
    std::memset(kinds, 0, std::size_t(kindsSize(count)));
    std::uint8_t* ends = kinds + kindsSize(count);
    std::uint8_t* data = ends + std::size_t(count) * std::size_t(width);
    std::uint32_t end = 0;
    for (int i = 0; i < count; ++i) {
        const Spec& spec = specs_[std::size_t(i)];
        switch (spec.kind) {
        case StoredText:
            data[end++] = std::uint8_t(spec.first);
            if (spec.last)
                data[end++] = std::uint8_t(std::min<std::uint32_t>(spec.last, 0xFF));
            break;
        case SharedText:
            data[end++] = std::uint8_t(spec.first);
            break;
        case OneByte:
            for (QChar c : QStringView(text_).sliced(spec.first, spec.last - spec.first))
                data[end++] = std::uint8_t(c.unicode());
            break;
        default:
            std::memcpy(data + end, text_.constData() + spec.first, 2 * std::size_t(spec.last - spec.first));
            // Spec positions count characters, whereas end counts bytes.
            end += 2 * (spec.last - spec.first);
        }
        kinds[i / 4] |= std::uint8_t(spec.kind << (2 * (i % 4)));
        putEnd(ends + std::size_t(i) * std::size_t(width), width, end);
    }
    // Besides freeing the old cells, this clears byReference_, so the row reads the union as a
    // block pointer again.
    row.Release();
    row.cells_ = block;
    if (store_) {
        store_->Retain();
        row.store_ = store_;
    }
}
