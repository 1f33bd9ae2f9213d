/*
 * Orders list rows by one cell through byte keys. Both the pairwise comparers and SortItems go
 * through SortKey and compareKeys, so they agree on the order; the comparers read SortCellIndex,
 * while SortItems takes its cell as an argument.
 */
#include "Listsort.h"

#include "gbk_qt.h"

#include <algorithm>
#include <cstring>
#include <numeric>

int SortCellIndex = 0;

QByteArray SortKey(const QString& text)
{
    QByteArray bytes = gbk::encode(text);
    // Every byte in a-z, trail bytes of double-byte characters too.
    for (char& c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return bytes;
}

namespace {

int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // With an empty key n is 0 and the lengths decide. "ab1" against "AB" compares two equal
    // bytes, then 3 > 2 gives 1.
    const int c = n ? std::memcmp(a.constData(), b.constData(), std::size_t(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int CompareItemsAscending(const ListItemData* a, const ListItemData* b)
{
    return compareKeys(SortKey(a->Cell(SortCellIndex)), SortKey(b->Cell(SortCellIndex)));
}

int CompareItemsDescending(const ListItemData* a, const ListItemData* b)
{
    return -CompareItemsAscending(a, b);
}

void SortItems(std::vector<std::unique_ptr<ListItemData>>& items, int cell, bool ascending)
{
    std::vector<QByteArray> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i] = SortKey(items[i]->Cell(cell));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int c = compareKeys(keys[x], keys[y]);
        // Equal keys answer false in both directions, as std::sort requires; their rows end in no
        // guaranteed order.
        return ascending ? c < 0 : c > 0;
    });
    std::vector<std::unique_ptr<ListItemData>> sorted(items.size());
    // order holds each index once, so no row is moved twice.
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = std::move(items[order[i]]);
    items = std::move(sorted);
}
