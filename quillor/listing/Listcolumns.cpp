#include "Listitem.h"

int HistoryColumnCount = 10;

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

const std::array<QStringView, 10> RecordColumnCaptions = {
    u"读证时间", u"姓名", u"性别", u"民族", u"出生日期", u"住址", u"公民身份号码", u"签发机关", u"有效期限", u"证件类型"};
const std::array<QStringView, 10> ScanColumnCaptions = {
    u"读证时间", u"姓名", u"性别", u"民族", u"出生日期", u"住址", u"证件号码", u"签发机关", u"有效期限", u"证件类型"};

ColumnGeometry RecordColumnGeometry(int index)
{
    static constexpr std::array<ColumnGeometry, 10> table = {{{150, 60, 180},
                                                             {60, 40, 220},
                                                             {40, 40, 40},
                                                             {60, 40, 80}, // three-character nation names fit
                                                             {100, 80, 120},
                                                             {180, 80, 800},
                                                             {160, 160, 170},
                                                             {160, 60, 400},
                                                             {160, 60, 200},
                                                             {80, 60, 100}}};
    return index >= 0 && index < int(table.size()) ? table[std::size_t(index)] : ColumnGeometry{150, 60, 400};
}

ColumnGeometry WatchListColumnGeometry(const QString& caption)
{
    if (caption.contains(u"姓名"))
        return {100, 40, 220};
    if (caption.contains(u"号码") || caption.contains(u"编号"))
        return {180, 150, 200};
    if (caption.contains(u"时间") || caption.contains(u"日期"))
        return {150, 130, 170};
    if (caption.contains(u"性别"))
        return {50, 30, 70};
    return {150, 130, 350};
}

QString ColumnCaption(int mode, int index)
{
    if (index < 0 || index >= int(RecordColumnCaptions.size()))
        return {};
    if (IsRecordMode(mode))
        return RecordColumnCaptions[std::size_t(index)].toString();
    if (IsScanMode(mode))
        return ScanColumnCaptions[std::size_t(index)].toString();
    return {};
}

std::vector<std::uint8_t> ParseColumnMap(const QString& cols, int columnCount)
{
    std::vector<std::uint8_t> map;
    for (QChar c : cols) {
        const int digit = c.unicode() - u'0';
        if (digit >= 0 && digit < columnCount && int(map.size()) < columnCount)
            map.push_back(std::uint8_t(digit));
    }
    if (map.empty())
        map = {0, 1, 2, 3, 4};
    return map;
}
