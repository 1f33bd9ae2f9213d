#include "Listitem.h"

#include <algorithm>

QString ListItemData::Cell(int index) const
{
    const int count = CellCount();
    if (index < 0 || index >= count)
        return {};
    const int begin = index == 0 ? 0 : packed_.at(index).unicode();
    const int end = packed_.at(index + 1).unicode();
    return packed_.mid(1 + count + begin, end - begin);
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
    constexpr qsizetype Room = 0xFFFF;
    const int count = int(std::min<std::size_t>(cells.size(), 0xFFFF));
    qsizetype length = 0;
    for (int i = 0; i < count; ++i)
        length += cells[std::size_t(i)].size();
    QString packed;
    packed.reserve(1 + count + std::min(length, Room));
    packed.append(QChar(char16_t(count)));
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        end = std::min(end + cells[std::size_t(i)].size(), Room);
        packed.append(QChar(char16_t(end)));
    }
    qsizetype used = 0;
    for (int i = 0; i < count && used < Room; ++i) {
        const QString& cell = cells[std::size_t(i)];
        packed.append(cell.left(Room - used));
        used += std::min(cell.size(), Room - used);
    }
    packed_ = std::move(packed);
}

namespace {
constexpr qsizetype PackedRoom = 0xFFFF;
}

namespace {
QString& packerBuffer()
{
    thread_local QString buffer;
    return buffer;
}
} // namespace

ListItemData::Packer::Packer(int count) : packed_(packerBuffer()), count_(std::min(count, 0xFFFF))
{
    packed_.truncate(0);
    packed_.append(QChar(char16_t(count_)));
    packed_.resize(1 + count_, QChar(0));
}

void ListItemData::Packer::EndCell()
{
    const qsizetype head = 1 + count_;
    if (done_ >= count_) {
        packed_.truncate(head + (count_ ? packed_.at(count_).unicode() : 0));
        return;
    }
    if (packed_.size() - head > PackedRoom)
        packed_.truncate(head + PackedRoom);
    packed_[1 + done_++] = QChar(char16_t(packed_.size() - head));
}

void ListItemData::Packer::Finish(ListItemData& row)
{
    while (done_ < count_)
        EndCell();
    row.packed_ = QString(packed_.constData(), packed_.size());
}
