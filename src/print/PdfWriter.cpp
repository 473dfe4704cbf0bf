#include "print/PdfWriter.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

QString pdfFileName(const QString& chosen)
{
    if (QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen +
           (chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("pdf") : QStringLiteral(".pdf"));
}

QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

void setUpPdfWriter(QPdfWriter& writer, const QString& heading)
{
    writer.setPageLayout(pdfPageLayout());
    writer.setTitle(heading);
    writer.setCreator(QStringLiteral("Quendar"));
}

namespace {

ReportResult writePages(QPdfWriter& writer, const ReportContent& content,
                        const ReportPages::Progress& measured, const ReportPages::Progress& painted)
{
    ReportPages pages(content, writer);
    if (!pages.layOut(measured))
        return ReportResult::failure(QStringLiteral("stopped"));
    QPainter painter;
    if (!painter.begin(&writer))
        return ReportResult::failure(QStringLiteral("the PDF cannot be painted"));
    const bool whole = pages.paint(painter, painted);
    painter.end();
    return whole ? ReportResult::success() : ReportResult::failure(QStringLiteral("stopped"));
}

} // namespace

ReportResult writePdf(const QString& fileName, const QString& title, const PdfPainter& paint)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return ReportResult::failure(
            QStringLiteral("%1 cannot be written: %2").arg(fileName, file.errorString()));
    ReportResult written;
    {
        QPdfWriter writer(&file);
        setUpPdfWriter(writer, title);
        written = paint(writer);
    }
    if (!written.ok()) {
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return ReportResult::failure(
            QStringLiteral("%1 could not be written: %2").arg(fileName, file.errorString()));
    return ReportResult::success();
}

ReportResult writePdfFile(const QString& fileName, const ReportContent& content,
                          const ReportPages::Progress& measured,
                          const ReportPages::Progress& painted)
{
    return writePdf(fileName, content.heading, [&](QPdfWriter& writer) {
        return writePages(writer, content, measured, painted);
    });
}
