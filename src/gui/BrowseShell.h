#pragma once

#include "gui/TreeNodes.h"

#include <QObject>
#include <QString>

class QLineEdit;
class QTreeWidget;

// The browsing both windows share: the tree of what may be listed, the search
// entry, and the rule between them. The grid lists the search while the entry
// holds text, else the tree's chosen node. Choosing a node, or clicking the
// one already chosen, ends a search: the entry is cleared without a change
// of its own, and searchEnded() says so. The window keeps its keys, and
// calls find() for Ctrl+F and clearSearch() for Escape in the entry.
class BrowseShell final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowseShell)
public:
    // Made before the window connects the tree's signals, so that a search
    // has ended by the time the window hears of a new node.
    BrowseShell(QTreeWidget* tree, QLineEdit* search, QObject* parent);

    bool searching() const;
    QString searchText() const;
    // The chosen node; `none` when nothing is chosen.
    template <typename Kind> TreeNode chosenNode(Kind none) const
    {
        return treeNodeOf(currentItem(), none);
    }
    template <typename Kind> bool chosen(Kind kind) const
    {
        return !searching() && currentItem() && Kind(chosenNode(kind).kind) == kind;
    }

    // Ctrl+F: the entry takes the focus with its text selected.
    void find();
    // Escape in the entry: the chosen node is listed again.
    void clearSearch();

signals:
    // A node was chosen during a search, which it ended; nodeChanged is
    // false for a click on the node already chosen.
    void searchEnded(bool nodeChanged);

private:
    const class QTreeWidgetItem* currentItem() const;
    void endSearch(bool nodeChanged);

    QTreeWidget* m_tree;
    QLineEdit* m_search;
};
