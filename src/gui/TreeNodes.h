#pragma once

#include <QTreeWidgetItem>

// What a node of a window's tree lists, kept on the node: its kind (an enum
// of the window's) and the numbers that pick out its faults (a unit, a month).
struct TreeNode {
    int kind = 0;
    int unit = -1;
    int month = 0; // 1..12, or 0 for none
};

inline constexpr int NodeKindRole = Qt::UserRole;
inline constexpr int NodeUnitRole = Qt::UserRole + 1;
inline constexpr int NodeMonthRole = Qt::UserRole + 2;

template <typename Kind>
void setTreeNode(QTreeWidgetItem* item, Kind kind, int unit = -1, int month = 0)
{
    item->setData(0, NodeKindRole, int(kind));
    item->setData(0, NodeUnitRole, unit);
    item->setData(0, NodeMonthRole, month);
}

// The node's text, whole in its tool tip too: the tree is narrow, and a long
// count is cut.
inline void setNodeText(QTreeWidgetItem* item, const QString& text)
{
    item->setText(0, text);
    item->setToolTip(0, text);
}

// The node of the item; `none` stands for no item.
template <typename Kind> TreeNode treeNodeOf(const QTreeWidgetItem* item, Kind none)
{
    if (!item)
        return {int(none)};
    return {item->data(0, NodeKindRole).toInt(), item->data(0, NodeUnitRole).toInt(),
            item->data(0, NodeMonthRole).toInt()};
}
