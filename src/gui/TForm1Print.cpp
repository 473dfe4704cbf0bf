// Printing the listed faults through the print preview, and their PDF.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "gui/Dialogs.h"
#include "gui/ProgressBox.h"
#include "print/PdfJob.h"
#include "print/PdfWriter.h"
#include "print/ReportPages.h"
#include "records/FaultYear.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace {

const QString PdfSaved = QStringLiteral("Данните са записани в PDF файл.");
const QString PdfFailed = QStringLiteral("Грешка при записа на данните в PDF файл.");
const QString PrintFailed = QStringLiteral("Грешка при печата на данните.");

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
    ExportRows listed = collectExportRows(listedIndexCells(), m_year->lines());
    if (!listed.status.ok) {
        m_dialogs.message(Dialogs::Kind::Error, PrintFailed);
        return;
    }
    const ReportContent content{Label2->text(), std::move(listed.rows)};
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
    const std::optional<QString> chosen = m_dialogs.saveFileName(PdfFileFilter, m_lastPdfName);
    if (!chosen)
        return;
    const QString fileName = pdfFileName(*chosen);
    m_lastPdfName = fileName;
    if (!mayReplaceFile(fileName))
        return;
    setEnabled(false);
    GBsave->begin(QStringLiteral("Моля почакайте. Данните се записват в PDF файл."), 100);
    m_pdf->start(fileName, Label2->text(), listedIndexCells(), m_year->lines());
}

void TForm1::pdfFinished(const ReportResult& result)
{
    setEnabled(true);
    if (result.ok)
        m_dialogs.message(Dialogs::Kind::Information, PdfSaved);
    else
        m_dialogs.message(Dialogs::Kind::Error, PdfFailed);
    GBsave->end();
}
