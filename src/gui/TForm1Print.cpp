// The listed faults printed through the print preview, and their PDF.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "gui/Dialogs.h"
#include "gui/ReportPrint.h"
#include "print/PdfWriter.h"
#include "records/FaultYear.h"
#include "stats/StatisticsTexts.h"

// On the statistics node the figures are printed, in the report's look.
void TForm1::BprintClick()
{
    if (statisticsChosen())
        return printStatistics(m_dialogs, monthsTable(m_work->statistics()));
    DocumentOrder order{QString(), m_grid->heading(), m_grid->listedIndexes()};
    order.signatureLines = shiftChosen();
    printListed(m_dialogs, order, m_work->year().lines());
}

void TForm1::BpdfClick()
{
    if (const auto refused = m_work->refusalToStart(Workbench::Busy::Printing)) {
        m_dialogs.tellRefusal(refused);
        return;
    }
    const std::optional<QString> chosen =
        chooseFileToWrite(m_dialogs, PdfFileFilter, m_lastPdfName, pdfFileName);
    if (!chosen)
        return;
    const QString& fileName = *chosen;
    // The figures' few pages are written at once.
    if (statisticsChosen())
        return saveStatisticsPdf(m_dialogs, fileName, monthsTable(m_work->statistics()));
    Workbench::ExportOrder order{fileName, m_grid->heading(), m_grid->listedIndexes()};
    order.signatureLines = shiftChosen();
    m_dialogs.tellRefusal(m_work->startPdf(std::move(order)));
}
