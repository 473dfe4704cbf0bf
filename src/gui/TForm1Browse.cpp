// The period tree, the search and the loading of the fault grid.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/Listing.h"
#include "browse/Period.h"
#include "browse/YearListings.h"
#include "common/Clock.h"
#include "common/MonthNames.h"
#include "gui/BrowseShell.h"
#include "gui/StatisticsView.h"
#include "gui/TreeNodes.h"
#include "records/FaultYear.h"
#include "stats/RepairTerm.h"
#include "stats/StatisticsTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The tree's top-level nodes: the year with its months, the open faults,
// the handover sheet of the shift, then the statistics.
constexpr int OpenFaultsNodeIndex = 1;
// What a node lists; a month's node keeps its month too.
enum class Node { Year, Month, OpenFaults, Shift, Statistics };

QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, Node node,
                         int month = 0)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    setTreeNode(item, node, -1, month);
    setNodeText(item, text);
    return item;
}

// The heading ends this far before the buttons beside it.
constexpr int HeadingGap = 6;

} // namespace

void TForm1::TVDataRefresh()
{
    TVData->setUpdatesEnabled(false);
    TVData->clear();
    QTreeWidgetItem* yearNode =
        addNode(TVData, nullptr, QString::number(m_work->year().year()), Node::Year);
    int month = 0;
    for (const QString& name : MonthNames())
        addNode(TVData, yearNode, name, Node::Month, ++month);
    addNode(TVData, nullptr, QString(), Node::OpenFaults);
    addNode(TVData, nullptr, shiftNodeText(), Node::Shift);
    addNode(TVData, nullptr, statisticsNodeText(), Node::Statistics);
    showOverdue(); // the open faults node's text and tooltip
    TVData->setUpdatesEnabled(true);
}

void TForm1::TVDataChange()
{
    SGRefresh(GridRow::lastFilled());
}

// A node chosen has ended a search; the node is shown after the tree's delay.
void TForm1::TVDataChosen()
{
    TVDataChangeDelay->start();
}

QTreeWidgetItem* TForm1::openFaultsNode() const
{
    return TVData->topLevelItem(OpenFaultsNodeIndex);
}

void TForm1::showOverdue()
{
    const YearListings& listings = m_work->listings();
    if (QTreeWidgetItem* node = openFaultsNode())
        setNodeText(node, openFaultsNodeText(listings.openCount(), listings.overdueCount()));
    m_grid->setRepairClock(minuteOf(Clock::now()), listings.repairTermHours());
}

void TForm1::EsearchChange()
{
    SGRefresh(GridRow::lastFilled());
}

// Clearing the entry shows the tree's period again.
void TForm1::EsearchEscape()
{
    m_browse->clearSearch();
}

void TForm1::EsearchFind()
{
    m_browse->find();
}

Listing TForm1::shownListing() const
{
    if (m_browse->searching())
        return Listing::search(m_browse->searchText());
    const TreeNode node = m_browse->chosenNode(Node::Year);
    switch (Node(node.kind)) {
    case Node::OpenFaults:
        return Listing::openFaults();
    case Node::Shift: {
        const QDateTime now = Clock::now();
        return Listing::shift(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())),
                              m_work->settings().shiftHours);
    }
    case Node::Month:
        return Listing::period(node.month);
    case Node::Year:
    case Node::Statistics:
        break;
    }
    return Listing::period(0);
}

int TForm1::chosenMonth() const
{
    const TreeNode node = m_browse->chosenNode(Node::Year);
    return Node(node.kind) == Node::Month ? node.month : 0;
}

bool TForm1::statisticsChosen() const
{
    return m_browse->chosen(Node::Statistics);
}

bool TForm1::shiftChosen() const
{
    return m_browse->chosen(Node::Shift);
}

void TForm1::SGRefresh(GridRow select)
{
    if (TVData->currentItem())
        showChosen(select);
}

void TForm1::showChosen(GridRow select)
{
    if (statisticsChosen())
        showStatistics();
    else
        SGDataLoad(shownListing(), select);
}

// The grid lists nothing while the statistics stand in its place, so that
// no fault is opened or deleted from a list that is not shown.
void TForm1::showStatistics()
{
    m_grid->clear();
    showHeading(statisticsHeading(m_work->year().year()));
    SGData->hide();
    m_statistics->showFigures(m_work->statistics());
}

void TForm1::SGDataLoad(const Listing& what, GridRow select)
{
    m_statistics->hide();
    SGData->show();
    const Listed listed =
        m_work->listings().list(what, QString::number(m_work->year().year()), Clock::today());
    showHeading(listed.heading);
    m_grid->setRepairClock(minuteOf(Clock::now()), m_work->listings().repairTermHours());

    SGData->setUpdatesEnabled(false);
    m_grid->beginLoad();
    m_grid->clear();
    m_grid->setHeading(listed.heading);
    for (const int index : listed.indexes)
        m_grid->appendRecord(index);
    m_grid->setRowCount(gridRowCountAfterLoad(m_grid->filledRows()));
    m_grid->endLoad();
    SGData->setUpdatesEnabled(true);

    // The last fault is shown from the top of the list.
    if (select.kind == GridRow::Kind::LastFilled)
        setCurrentRow(0);
    setCurrentRow(select.in(m_grid->filledRows(), m_grid->rowCount()));
}

// The heading has the width up to the buttons beside it: a long searched
// text is cut there rather than run under them.
void TForm1::showHeading(const QString& heading)
{
    Label2->resize(Badd->x() - HeadingGap - Label2->x(), Label2->sizeHint().height());
    Label2->setHeading(heading);
}

void TForm1::clearGrid()
{
    m_grid->clear();
    Label2->setHeading({});
}

std::optional<int> TForm1::currentRow() const
{
    const QModelIndex index = SGData->currentIndex();
    return index.isValid() ? std::optional<int>(index.row()) : std::nullopt;
}

void TForm1::setCurrentRow(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const QModelIndex index = m_grid->index(row, GridModel::ReportedColumn);
    SGData->setCurrentIndex(index);
    SGData->selectRow(row);
    SGData->scrollTo(index);
}

void TForm1::focusList()
{
    if (SGData->isVisible())
        SGData->setFocus(Qt::OtherFocusReason);
    else
        TVData->setFocus(Qt::OtherFocusReason);
}
