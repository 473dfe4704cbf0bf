// Export of the listed faults as a report workbook, or of the statistics.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "gui/Dialogs.h"
#include "report/ReportWriter.h"

void TForm1::BexportClick()
{
    if (const auto refused = m_work->refusalToStart(Workbench::Busy::Exporting)) {
        m_dialogs.tellRefusal(refused);
        return;
    }
    const std::optional<QString> chosen =
        chooseFileToWrite(m_dialogs, ReportFileFilter, m_lastExportName, reportFileName);
    if (!chosen)
        return;
    const QString& fileName = *chosen;
    if (statisticsChosen()) {
        m_dialogs.tellRefusal(m_work->startStatisticsExport(fileName));
        return;
    }
    // The grid's rows with its heading row count for the gauge.
    Workbench::ExportOrder order{fileName, m_grid->heading(), m_grid->listedIndexes()};
    order.gaugeRows = m_grid->rowCount() + 1;
    m_dialogs.tellRefusal(m_work->startExport(std::move(order)));
}
