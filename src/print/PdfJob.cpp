#include "print/PdfJob.h"

#include "print/PdfWriter.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// Measuring the rows takes this share of the gauge, painting the pages the rest.
constexpr int MeasuredShare = 20;

} // namespace

PdfJob::PdfJob(QObject* parent) : DocumentJob(parent)
{
    m_worker.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<ReportResult>::finished, this, &PdfJob::end);
}

PdfJob::~PdfJob()
{
    m_stop = true;
    m_watcher.waitForFinished();
}

void PdfJob::start(const QString& fileName, const QString& heading, std::vector<int> indexes,
                   const RecordList& records, std::vector<QString> unitOfIndex,
                   bool signatureLines)
{
    m_stop = false;
    m_shown = -1;
    m_watcher.setFuture(QtConcurrent::run(
        &m_worker, [this, fileName, heading, indexes = std::move(indexes), records,
                     unitOfIndex = std::move(unitOfIndex), signatureLines] {
            return write(fileName, heading, indexes, records, unitOfIndex, signatureLines);
        }));
}

// Runs on the worker thread.
ReportResult PdfJob::write(const QString& fileName, const QString& heading,
                           const std::vector<int>& indexes, const RecordList& records,
                           std::vector<QString> unitOfIndex, bool signatureLines)
{
    ExportRows listed = collectExportRows(indexes, records, std::move(unitOfIndex));
    if (!listed.status.ok)
        return listed.status;
    ReportContent content = reportContentOf(heading, std::move(listed));
    content.signatureLines = signatureLines;
    const auto measured = [this](int done, int total) {
        showGauge(done * MeasuredShare / std::max(total, 1));
        return !m_stop;
    };
    const auto painted = [this](int done, int total) {
        showGauge(MeasuredShare + done * (100 - MeasuredShare) / std::max(total, 1));
        return !m_stop;
    };
    return writePdfFile(fileName, content, measured, painted);
}

void PdfJob::showGauge(int value)
{
    if (m_shown.exchange(value) == value)
        return;
    QMetaObject::invokeMethod(this, [this, value] { emit gauge(value); }, Qt::QueuedConnection);
}

void PdfJob::end()
{
    emit finished(m_watcher.result());
}
