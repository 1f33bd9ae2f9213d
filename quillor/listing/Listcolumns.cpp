/*
 * Holds the caption and width tables of the record and scan lists and looks them up by caption
 * index; watch lists, whose columns come from a query, get their widths from words in the caption.
 * ParseColumnMap turns a digit string into caption indexes that fit those lookups. An index
 * outside the tables gets a default width or an empty caption instead of failing.
 */
#include "Listitem.h"

int HistoryColumnCount = 10;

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

// The order of the tests matters: a caption with both 姓名 and 编号 gets the narrower name column.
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
    // Watch-list modes reach the empty result at the end, as their captions are not in these
    // tables.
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
        // Characters below '0' come out negative and ':' comes out as 10, so the range test drops
        // them as long as columnCount is at most 10. With a count of 9, "0936x0" gives 0, 3, 6, 0.
        const int digit = c.unicode() - u'0';
        if (digit >= 0 && digit < columnCount && int(map.size()) < columnCount)
            map.push_back(std::uint8_t(digit));
    }
    if (map.empty())
        map = {0, 1, 2, 3, 4};
    return map;
}
