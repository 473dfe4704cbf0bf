#pragma once

#include "print/ReportPages.h"
#include "report/ReportTable.h"

#include <QString>
#include <functional>

// The save dialog's one file type for the PDF.
inline const QString PdfFileFilter = QStringLiteral("PDF (*.pdf)");

// The name the PDF is saved under: a name that does not end in ".pdf"
// (letter case aside) gets it; a name ending in a dot gets "pdf".
QString pdfFileName(const QString& chosen);

#include <QPageLayout>

class QPdfWriter;

// The report's paper: A4 landscape, the paper's corner as the origin.
QPageLayout pdfPageLayout();

// Sets a PDF writer up for the report: its paper, the heading as the
// document's title.
void setUpPdfWriter(QPdfWriter& writer, const QString& heading);

// Writes a PDF on the report's paper, titled `title`, its pages painted by
// `paint` on the writer, under a temporary name beside the file that takes
// its name only when complete: a failure leaves no partial file and an
// earlier file of that name whole.
using PdfPainter = std::function<ReportResult(QPdfWriter& writer)>;
ReportResult writePdf(const QString& fileName, const QString& title, const PdfPainter& paint);

// Writes the report's pages as a PDF, A4 landscape, titled with the heading,
// its texts searchable in the fonts it embeds. The PDF is written under a
// temporary name beside the file and takes its name only when complete, so a
// failure leaves no partial file and an earlier file of that name whole.
// progress hears of the rows measured, then of the pages painted.
ReportResult writePdfFile(const QString& fileName, const ReportContent& content,
                          const ReportPages::Progress& measured = {},
                          const ReportPages::Progress& painted = {});
