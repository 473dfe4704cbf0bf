#include "gui/ReportPrint.h"

#include "document/DocumentNotices.h"
#include "gui/Dialogs.h"
#include "gui/FiguresChart.h"
#include "print/PdfWriter.h"
#include "print/ReportPages.h"
#include "print/StatisticsPages.h"

#include <QPainter>
#include <QPdfWriter>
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

StatisticsPages statisticsPages(const FiguresTable& table, QPagedPaintDevice& device)
{
    return StatisticsPages(table, device, [&table](QPainter& painter, const QRectF& target) {
        paintFiguresChart(painter, target, table);
    });
}

void paintStatistics(const FiguresTable& table, QPrinter& printer)
{
    const StatisticsPages pages = statisticsPages(table, printer);
    QPainter painter;
    if (painter.begin(&printer))
        pages.paint(painter);
}

// The preview of pages on the report's paper, named as the document.
void previewPages(Dialogs& dialogs, const QString& name,
                  const std::function<void(QPrinter&)>& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pdfPageLayout());
    // The report's margins are its own: the origin is the paper's corner.
    printer.setFullPage(true);
    printer.setDocName(name);
    dialogs.printPreview(printer, paint);
}

} // namespace

void printReport(Dialogs& dialogs, const ReportContent& content)
{
    previewPages(dialogs, content.heading,
                 [&content](QPrinter& target) { paintReport(content, target); });
}

void printStatistics(Dialogs& dialogs, const FiguresTable& table)
{
    previewPages(dialogs, table.heading,
                 [&table](QPrinter& target) { paintStatistics(table, target); });
}

void saveStatisticsPdf(Dialogs& dialogs, const QString& fileName, const FiguresTable& table)
{
    const ReportResult written = writePdf(fileName, table.heading, [&table](QPdfWriter& writer) {
        const StatisticsPages pages = statisticsPages(table, writer);
        QPainter painter;
        if (!painter.begin(&writer))
            return ReportResult::failure(QStringLiteral("the PDF cannot be painted"));
        pages.paint(painter);
        return ReportResult::success();
    });
    dialogs.tell(pdfEndNotice(written));
}

void printListed(Dialogs& dialogs, const DocumentOrder& order, const RecordList& records)
{
    ExportRows listed = collectExportRows(order.indexes, records, order.units);
    if (!listed.status.ok()) {
        dialogs.message(Dialogs::Kind::Error, QStringLiteral("Грешка при печата на данните."));
        return;
    }
    ReportContent content = reportContentOf(order.heading, std::move(listed));
    content.signatureLines = order.signatureLines;
    printReport(dialogs, content);
}
