/*
 * Runs a report on a one-thread pool: start() launches write(), which collects the rows, builds
 * the content and writes the file, and the watcher then calls end(). The row callback links the
 * threads: it reads m_stop and sends gauge values back.
 */
#include "report/ReportJob.h"

#include "report/ReportWriter.h"

#include <QtConcurrent/QtConcurrentRun>

ReportJob::ReportJob(QObject* parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<ReportResult>::finished, this, &ReportJob::end);
}

ReportJob::~ReportJob()
{
    // Set before the wait, so that the row callback returns false at its next call. The worker
    // uses this object, so the members must outlive it.
    m_stop = true;
    m_watcher.waitForFinished();
}

void ReportJob::start(const QString& fileName, const QString& heading, std::vector<int> indexes,
                      const RecordList& records, GaugeOf gaugeOf,
                      std::vector<QString> unitOfIndex)
{
    m_stop = false;
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(
        &m_worker, [this, fileName, heading, indexes = std::move(indexes), records,
                     gaugeOf = std::move(gaugeOf), unitOfIndex = std::move(unitOfIndex)] {
            return write(fileName, heading, indexes, records, gaugeOf, unitOfIndex);
        }));
}

// Runs on the worker thread.
ReportResult ReportJob::write(const QString& fileName, const QString& heading,
                              const std::vector<int>& indexes, const RecordList& records,
                              const GaugeOf& gaugeOf, std::vector<QString> unitOfIndex)
{
    ExportRows exported = collectExportRows(indexes, records, std::move(unitOfIndex));
    if (!exported.status.ok)
        return exported.status;
    const ReportContent content = reportContentOf(heading, std::move(exported));
    // Gauge values 0, 0, 1 send two signals, since a repeated value is skipped.
    int shown = -1;
    return writeReportFile(fileName, content, [this, &gaugeOf, &shown](int k) {
        if (m_stop)
            return false;
        const int value = gaugeOf(k);
        if (value != shown) {
            shown = value;
            // Queued, so the signal is emitted on this object's thread, not the worker.
            QMetaObject::invokeMethod(this, [this, value] { emit gauge(value); },
                                      Qt::QueuedConnection);
        }
        return true;
    });
}

void ReportJob::end()
{
    // Cleared first, so a slot called directly by finished() sees running() as false.
    m_running = false;
    emit finished(m_watcher.result());
}
