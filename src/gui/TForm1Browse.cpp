// The period tree, the search and the loading of the fault grid.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/Listing.h"
#include "common/MonthNames.h"
#include "browse/Period.h"
#include "browse/YearListings.h"
#include "common/Clock.h"
#include "records/FaultYear.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The tree's top-level nodes: the year with its months, then the open faults.
constexpr int OpenFaultsNodeIndex = 1;
// The heading ends this far before the buttons beside it.
constexpr int HeadingGap = 6;

} // namespace

void TForm1::TVDataRefresh()
{
    TVData->setUpdatesEnabled(false);
    TVData->clear();
    auto* yearNode = new QTreeWidgetItem(TVData, {SEyear->text()});
    for (const QString& name : MonthNames())
        new QTreeWidgetItem(yearNode, {name});
    new QTreeWidgetItem(TVData, {openFaultsNodeText(m_listings->openCount())});
    TVData->setUpdatesEnabled(true);
}

void TForm1::TVDataChange()
{
    if (TVData->currentItem())
        SGDataLoad(shownListing(), GridRow::lastFilled());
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

void TForm1::showOpenCount(int count)
{
    if (QTreeWidgetItem* node = openFaultsNode())
        node->setText(0, openFaultsNodeText(count));
}

void TForm1::EsearchChange()
{
    if (TVData->currentItem())
        SGDataLoad(shownListing(), GridRow::lastFilled());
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
    if (node && node == openFaultsNode())
        return Listing::openFaults();
    const QString name = node ? node->text(0) : QString();
    return Listing::period(name == SEyear->text() ? 0 : monthNumberOf(name));
}

void TForm1::SGRefresh(GridRow select)
{
    if (TVData->currentItem())
        SGDataLoad(shownListing(), select);
}

void TForm1::SGDataLoad(const Listing& what, GridRow select)
{
    const Listed listed = m_listings->list(what, SEyear->text(), Clock::today());
    showHeading(listed.heading);

    SGData->setUpdatesEnabled(false);
    m_grid->beginLoad();
    m_grid->clear();
    for (const int index : listed.indexes)
        m_grid->appendRecord(index);
    m_grid->setRowCount(gridRowCountAfterLoad(m_grid->filledRows()));
    m_grid->endLoad();
    SGData->setUpdatesEnabled(true);

    const int filled = m_grid->filledRows();
    if (select.kind == GridRow::Kind::LastFilled) {
        setCurrentRow(0);
        if (filled > 0)
            setCurrentRow(filled - 1);
        return;
    }
    // A row that is not there takes the nearest row there is.
    setCurrentRow(std::clamp(select.number, 0, m_grid->rowCount() - 1));
}

// The heading takes the width of its text; a long searched text is cut
// before the buttons beside it rather than run under them.
void TForm1::showHeading(const QString& heading)
{
    Label2->setText(heading);
    Label2->adjustSize();
    const int room = Badd->x() - HeadingGap - Label2->x();
    if (Label2->width() > room)
        Label2->resize(room, Label2->height());
}

void TForm1::clearGrid()
{
    m_grid->clear();
    Label2->clear();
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
