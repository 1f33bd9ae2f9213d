/*
 * Picks a column's widths from substrings of its caption; a caption holding both 号码 and 日期 gets
 * the 号码 widths.
 */
#include "Watchcolumns.h"

ColumnWidth WatchListColumnWidth(const QString& caption)
{
    const auto has = [&](const char16_t* part) { return caption.contains(QStringView(part)); };
    if (has(u"姓名"))
        return {100, 40, 220};
    if (has(u"号码") || has(u"编号"))
        return {180, 150, 200};
    if (has(u"时间") || has(u"日期"))
        return {150, 130, 170};
    if (has(u"性别"))
        return {50, 30, 70};
    return {150, 130, 350};
}
