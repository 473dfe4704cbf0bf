#pragma once

#include "work/DocumentJob.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <atomic>

// One PDF of the listed faults written on a worker thread, so that the window
// stays painted while thousands of pages are laid out and written. The job
// works on its own copies of the listed indexes and of the fault lines. The
// gauge (0 to 100) and the end come back on the thread that started it.
class PdfJob final : public DocumentJob {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfJob)
public:
    explicit PdfJob(QObject* parent = nullptr);
    // A PDF still under way is stopped, leaving no file, and waited for.
    ~PdfJob() override;

    void start(const QString& fileName, const QString& heading, std::vector<int> indexes,
               const RecordList& records, std::vector<QString> unitOfIndex = {},
               bool signatureLines = false) override;

private:
    ReportResult write(const QString& fileName, const QString& heading,
                       const std::vector<int>& indexes, const RecordList& records,
                       std::vector<QString> unitOfIndex, bool signatureLines);
    void showGauge(int value);
    void end();

    // The PDF's own thread: it ends with the job.
    QThreadPool m_worker;
    QFutureWatcher<ReportResult> m_watcher;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{-1}; // the gauge's value last sent
};
