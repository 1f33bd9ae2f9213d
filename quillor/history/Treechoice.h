#pragma once
// A tree's choice, as the mouse and the keys make it alike. A mouse press
// makes a node current before it selects it; a key selects the node before
// it makes it current. The handler is called with the current node (or
// none) whenever the current node or its selected state has changed, so it
// sees every choice once it is complete, however it was made.
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>
#include <memory>

inline void FollowTreeChoice(QTreeWidget* tree, QObject* context, std::function<void(QTreeWidgetItem*)> react)
{
    struct Choice {
        QPersistentModelIndex node;
        bool selected = false;
    };
    auto last = std::make_shared<Choice>();
    auto check = [tree, last, react = std::move(react)] {
        const QModelIndex node = tree->selectionModel()->currentIndex();
        const bool selected = node.isValid() && tree->selectionModel()->isSelected(node);
        if (last->node == node && last->selected == selected)
            return;
        last->node = node;
        last->selected = selected;
        react(tree->currentItem());
    };
    QObject::connect(tree, &QTreeWidget::currentItemChanged, context, check);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, context, check);
}
