// The period tree and the loading of the fault grid.
#include "app/TForm1.h"

#include "browse/GridModel.h"
#include "browse/MonthNames.h"
#include "browse/Period.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

// Rebuilds the tree as one year node with the months below it. The node texts serve as keys:
// SGDataLoad() tells the period from them.
void TForm1::TVDataRefresh()
{
    TVData->setUpdatesEnabled(false);
    TVData->clear();
    auto* yearNode = new QTreeWidgetItem(TVData, {SEyear->text()});
    for (const QString& name : MonthNames())
        new QTreeWidgetItem(yearNode, {name});
    TVData->setUpdatesEnabled(true);
}

void TForm1::TVDataChange()
{
    // The tree may have been rebuilt during the delay, so there may be no current node.
    if (QTreeWidgetItem* node = TVData->currentItem())
        SGDataLoad(node->text(0), LastFilledRow);
}

void TForm1::SGRefresh(int selector)
{
    if (QTreeWidgetItem* node = TVData->currentItem())
        SGDataLoad(node->text(0), selector);
}

void TForm1::SGDataLoad(const QString& periodName, int selector)
{
    const QString yearText = SEyear->text();
    // The year node's text equals the year shown and gives 0, the whole year; any other text is
    // looked up as a month name.
    const int month = periodName == yearText ? 0 : monthNumberOf(periodName);
    Label2->setText(periodHeading(month, yearText));
    Label2->adjustSize();

    SGData->setUpdatesEnabled(false);
    m_grid->beginLoad();
    m_grid->ClearGrid();
    for (qsizetype i = 0; i < Records.size(); ++i) {
        // The row gets the index in Records, not its place in the filtered list.
        if (month == 0 || RecordMonth(Records.at(i)) == month)
            m_grid->AddGridRow(static_cast<int>(i));
    }
    m_grid->setRowCount(gridRowCountAfterLoad(m_grid->nextRow()));
    m_grid->endLoad();
    SGData->setUpdatesEnabled(true);

    // nextRow() is the first free row: 4 after three faults, so the last filled is 3. In an empty
    // period row 1 stays selected.
    const int lastFilled = m_grid->nextRow() - 1;
    if (selector == LastFilledRow) {
        setCurrentGridRow(1);
        if (lastFilled >= 1)
            setCurrentGridRow(lastFilled);
    } else if (selector == 0) {
        setCurrentGridRow(1);
    } else {
        // A selector that names no row takes the nearest row there is.
        setCurrentGridRow(std::clamp(selector, 1, m_grid->RowCount() - 1));
    }
}
