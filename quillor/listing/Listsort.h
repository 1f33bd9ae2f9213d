#pragma once
// The order of the history list's column sort: the cell texts as GBK bytes,
// unsigned, with a-z taken as A-Z; a text that begins another comes first.
#include "Listitem.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The cell the sort compares; written only by the column click.
extern int SortCellIndex;

// The key a cell text is compared by.
QByteArray SortKey(const QString& text);
// Negative, 0 or positive, comparing cell SortCellIndex of both rows.
int CompareItemsAscending(const ListItemData* a, const ListItemData* b);
int CompareItemsDescending(const ListItemData* a, const ListItemData* b);

// Sorts the rows by one cell, ascending or descending. Each row's key is
// made once, not once per comparison.
void SortItems(std::vector<std::unique_ptr<ListItemData>>& items, int cell, bool ascending);
