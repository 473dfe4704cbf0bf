// The period tree, the search and the loading of the fault grid.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/Listing.h"
#include "browse/Period.h"
#include "browse/YearListings.h"
#include "common/Clock.h"
#include "common/MonthNames.h"
#include "gui/StatisticsView.h"
#include "stats/RepairTerm.h"
#include "records/FaultYear.h"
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
// Each node keeps what it lists: a month's number, 0 for the year,
// OpenFaultsNode, ShiftNode or StatisticsNode.
constexpr int NodeRole = Qt::UserRole;
constexpr int OpenFaultsNode = -1;
constexpr int StatisticsNode = -2;
constexpr int ShiftNode = -3;

QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int node)
{
    auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    item->setData(0, NodeRole, node);
    item->setToolTip(0, text); // the tree is narrow: a long count is cut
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
        addNode(TVData, nullptr, QString::number(m_work->year().year()), 0);
    int month = 0;
    for (const QString& name : MonthNames())
        addNode(TVData, yearNode, name, ++month);
    addNode(TVData, nullptr, QString(), OpenFaultsNode);
    addNode(TVData, nullptr, shiftNodeText(), ShiftNode);
    addNode(TVData, nullptr, statisticsNodeText(), StatisticsNode);
    showOverdue(); // the open faults node's text and tooltip
    TVData->setUpdatesEnabled(true);
}

void TForm1::TVDataChange()
{
    SGRefresh(GridRow::lastFilled());
}

// Choosing a node ends a search; the node is shown after the tree's delay.
void TForm1::TVDataChosen()
{
    if (Esearch->text().isEmpty())
        return;
    {
        const QSignalBlocker blocker(Esearch);
        Esearch->clear();
    }
    TVDataChangeDelay->start();
}

QTreeWidgetItem* TForm1::openFaultsNode() const
{
    return TVData->topLevelItem(OpenFaultsNodeIndex);
}

void TForm1::showOverdue()
{
    const YearListings& listings = m_work->listings();
    if (QTreeWidgetItem* node = openFaultsNode()) {
        node->setText(0, openFaultsNodeText(listings.openCount(), listings.overdueCount()));
        node->setToolTip(0, node->text(0));
    }
    m_grid->setRepairClock(minuteOf(Clock::now()), listings.repairTermHours());
}

void TForm1::EsearchChange()
{
    SGRefresh(GridRow::lastFilled());
}

// Clearing the entry shows the tree's period again.
void TForm1::EsearchEscape()
{
    Esearch->clear();
}

void TForm1::EsearchFind()
{
    Esearch->setFocus(Qt::ShortcutFocusReason);
    Esearch->selectAll();
}

Listing TForm1::shownListing() const
{
    if (!Esearch->text().isEmpty())
        return Listing::search(Esearch->text());
    const QTreeWidgetItem* node = TVData->currentItem();
    const int chosen = node ? node->data(0, NodeRole).toInt() : 0;
    if (chosen == OpenFaultsNode)
        return Listing::openFaults();
    if (chosen == ShiftNode) {
        const QDateTime now = Clock::now();
        return Listing::shift(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())),
                              m_work->settings().shiftHours);
    }
    return Listing::period(chosen);
}

int TForm1::chosenMonth() const
{
    const QTreeWidgetItem* node = TVData->currentItem();
    const int chosen = node ? node->data(0, NodeRole).toInt() : 0;
    return std::max(chosen, 0);
}

bool TForm1::statisticsChosen() const
{
    const QTreeWidgetItem* node = TVData->currentItem();
    return Esearch->text().isEmpty() && node && node->data(0, NodeRole).toInt() == StatisticsNode;
}

bool TForm1::shiftChosen() const
{
    const QTreeWidgetItem* node = TVData->currentItem();
    return Esearch->text().isEmpty() && node && node->data(0, NodeRole).toInt() == ShiftNode;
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
    const Listed listed = m_work->listings().list(what, QString::number(m_work->year().year()),
                                                  Clock::today());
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
