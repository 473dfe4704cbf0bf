// The period tree and the loading of the fault grid.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/MonthNames.h"
#include "browse/Period.h"
#include "records/FaultYear.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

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
    if (QTreeWidgetItem* node = TVData->currentItem())
        SGDataLoad(node->text(0), GridRow::lastFilled());
}

void TForm1::SGRefresh(GridRow select)
{
    if (QTreeWidgetItem* node = TVData->currentItem())
        SGDataLoad(node->text(0), select);
}

void TForm1::SGDataLoad(const QString& periodName, GridRow select)
{
    const QString yearText = SEyear->text();
    const int month = periodName == yearText ? 0 : monthNumberOf(periodName);
    Label2->setText(periodHeading(month, yearText));
    Label2->adjustSize();

    const RecordList& lines = m_year->lines();
    SGData->setUpdatesEnabled(false);
    m_grid->beginLoad();
    m_grid->ClearGrid();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (month == 0 || RecordMonth(lines.at(i)) == month)
            m_grid->AddGridRow(static_cast<int>(i));
    }
    m_grid->setRowCount(gridRowCountAfterLoad(m_grid->nextRow()));
    m_grid->endLoad();
    SGData->setUpdatesEnabled(true);

    const int lastFilled = m_grid->nextRow() - 1;
    if (select.kind == GridRow::Kind::LastFilled) {
        setCurrentGridRow(1);
        if (lastFilled >= 1)
            setCurrentGridRow(lastFilled);
        return;
    }
    // A row that is not there takes the nearest row there is.
    setCurrentGridRow(std::clamp(select.number, 1, m_grid->RowCount() - 1));
}

void TForm1::clearGrid()
{
    m_grid->ClearGrid();
    Label2->clear();
}

int TForm1::currentGridRow() const
{
    const QModelIndex index = SGData->currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

void TForm1::setCurrentGridRow(int row)
{
    if (row < 1 || row >= m_grid->RowCount())
        return;
    const QModelIndex index = m_grid->index(row - 1, GridModel::ReportedColumn);
    SGData->setCurrentIndex(index);
    SGData->selectRow(row - 1);
    SGData->scrollTo(index);
}
