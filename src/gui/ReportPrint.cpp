#include "gui/ReportPrint.h"

#include "gui/Dialogs.h"
#include "print/PdfWriter.h"
#include "print/ReportPages.h"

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

void printReport(Dialogs& dialogs, const ReportContent& content)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pdfPageLayout());
    // The report's margins are its own: the origin is the paper's corner.
    printer.setFullPage(true);
    printer.setDocName(content.heading);
    dialogs.printPreview(printer, [&content](QPrinter& target) { paintReport(content, target); });
}
