#include "document/DocumentDesk.h"

#include "document/DocumentNotices.h"
#include "document/ReportJob.h"
#include "report/StatisticsJob.h"

DocumentDesk::DocumentDesk(Announcer& announcer, QObject* parent)
    : QObject(parent), m_announcer(announcer), m_report(new ReportJob(this)),
      m_statistics(new StatisticsJob(this))
{
    follow(m_report, exportEndNotice);
    connect(m_statistics, &StatisticsJob::finished, this,
            [this](const ReportResult& result) { end(exportEndNotice(result), result.ok()); });
}

DocumentDesk::~DocumentDesk() = default;

void DocumentDesk::setPdfJob(DocumentJob* job)
{
    m_pdf = job;
    m_pdf->setParent(this);
    follow(m_pdf, pdfEndNotice);
}

void DocumentDesk::follow(DocumentJob* job, Notice (*endNotice)(const ReportResult&))
{
    connect(job, &DocumentJob::gauge, &m_announcer, &Announcer::setValue);
    connect(job, &DocumentJob::finished, this,
            [this, endNotice](const ReportResult& result) { end(endNotice(result), result.ok()); });
}

void DocumentDesk::startReport(DocumentOrder order, const RecordList& records)
{
    begin(Work::Exporting, ExportingText);
    m_report->start(std::move(order), records);
}

void DocumentDesk::startPdf(DocumentOrder order, const RecordList& records)
{
    begin(Work::Printing, PdfWritingText);
    m_pdf->start(std::move(order), records);
}

// The workbook of figures is written in one step: its gauge stays at 0 until
// it is full at the end, as the others are.
void DocumentDesk::startStatistics(const QString& fileName, const RecordList& lines, int year,
                                   const QDateTime& now, int repairTermHours)
{
    begin(Work::Exporting, ExportingText);
    m_statistics->start(fileName, lines, year, now, repairTermHours);
}

void DocumentDesk::startStatistics(const QString& fileName, FiguresTable table)
{
    begin(Work::Exporting, ExportingText);
    m_statistics->start(fileName, std::move(table));
}

void DocumentDesk::begin(Work work, const QString& text)
{
    m_work = work;
    emit workChanged(work);
    m_announcer.begin(text, 100);
}

void DocumentDesk::end(const Notice& notice, bool ok)
{
    // A finished job's gauge is full before the box says so.
    if (ok)
        m_announcer.setValue(100);
    m_work = Work::None;
    emit workChanged(Work::None);
    m_announcer.tell(notice);
    m_announcer.end();
}
