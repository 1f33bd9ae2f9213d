#pragma once
// The widths of a watch list's columns in the lists that show its rows.
#include <QString>

struct ColumnWidth {
    int width;
    int minimum; // bounds for later resizing
    int maximum;
    bool operator==(const ColumnWidth&) const = default;
};

// By the column's caption, the first rule that fits: 姓名; 号码 or 编号;
// 时间 or 日期; 性别; anything else.
ColumnWidth WatchListColumnWidth(const QString& caption);
