#include "document/DocumentJob.h"

DocumentJob::DocumentJob(QObject* parent) : QObject(parent) {}

DocumentJob::~DocumentJob() = default;

void DocumentJob::start(DocumentOrder order, const RecordList& records)
{
    m_stop = false;
    m_shown = -1;
    m_worker.run(
        [this, order = std::move(order), records] { return collectAndWrite(order, records); });
}

// Runs on the worker thread.
ReportResult DocumentJob::collectAndWrite(const DocumentOrder& order, const RecordList& records)
{
    ExportRows listed = collectExportRows(order.indexes, records, order.units);
    if (!listed.status.ok())
        return listed.status;
    ReportContent content = reportContentOf(order.heading, std::move(listed));
    content.signatureLines = order.signatureLines;
    return write(order, content);
}

void DocumentJob::showGauge(int value)
{
    if (m_shown.exchange(value) == value)
        return;
    QMetaObject::invokeMethod(
        this, [this, value] { emit gauge(value); }, Qt::QueuedConnection);
}

void DocumentJob::stopAndWait()
{
    m_stop = true;
    m_worker.waitForFinished();
}
