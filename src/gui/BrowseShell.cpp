#include "gui/BrowseShell.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

BrowseShell::BrowseShell(QTreeWidget* tree, QLineEdit* search, QObject* parent)
    : QObject(parent), m_tree(tree), m_search(search)
{
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { endSearch(true); });
    // A click on another node has changed the current one, and ended the
    // search, first.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { endSearch(false); });
}

bool BrowseShell::searching() const
{
    return !m_search->text().isEmpty();
}

QString BrowseShell::searchText() const
{
    return m_search->text();
}

const QTreeWidgetItem* BrowseShell::currentItem() const
{
    return m_tree->currentItem();
}

void BrowseShell::find()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void BrowseShell::clearSearch()
{
    m_search->clear();
}

void BrowseShell::endSearch(bool nodeChanged)
{
    if (!searching())
        return;
    {
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    emit searchEnded(nodeChanged);
}
