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
    m_grid->clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (month == 0 || RecordMonth(lines.at(i)) == month)
            m_grid->appendRecord(static_cast<int>(i));
    }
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
