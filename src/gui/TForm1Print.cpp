// The listed faults printed through the print preview, and their PDF.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "gui/Dialogs.h"
#include "print/PdfWriter.h"
#include "print/ReportPages.h"
#include "records/FaultYear.h"

#include <QPainter>
#include <QPrinter>

namespace {

// The pages of the report on the printer's paper, as the preview shows them
// and the printer prints them.
void paintReport(const ReportContent& content, QPrinter& printer)
{
    ReportPages pages(content, printer);
    pages.layOut();
    QPainter painter;
    if (painter.begin(&printer))
        pages.paint(painter);
}

} // namespace

void TForm1::BprintClick()
{
    ExportRows listed = collectExportRows(m_grid->listedIndexes(), m_work->year().lines());
    if (!listed.status.ok) {
        m_dialogs.message(Dialogs::Kind::Error, QStringLiteral("Грешка при печата на данните."));
        return;
    }
    const ReportContent content{m_grid->heading(), std::move(listed.rows)};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pdfPageLayout());
    // The report's margins are its own: the origin is the paper's corner.
    printer.setFullPage(true);
    printer.setDocName(content.heading);
    m_dialogs.printPreview(printer,
                           [&content](QPrinter& target) { paintReport(content, target); });
}

void TForm1::BpdfClick()
{
    if (const auto refused = m_work->refusalToStart(Workbench::Busy::Printing)) {
        if (refused->notice)
            tell(*refused->notice);
        return;
    }
    const std::optional<QString> chosen = m_dialogs.saveFileName(PdfFileFilter, m_lastPdfName);
    if (!chosen)
        return;
    const QString fileName = pdfFileName(*chosen);
    m_lastPdfName = fileName;
    if (!mayReplaceFile(m_dialogs, fileName))
        return;
    Workbench::ExportOrder order{fileName, m_grid->heading(), m_grid->listedIndexes()};
    if (const auto refused = m_work->startPdf(std::move(order)); refused && refused->notice)
        tell(*refused->notice);
}
