#pragma once

#include "records/RecordCodec.h"
#include "report/ReportTable.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>

// One PDF of the listed faults written on a worker thread, so that the window
// stays painted while thousands of pages are laid out and written. The job
// works on its own copies of the listed indexes and of the fault lines. The
// gauge (0 to 100) and the end come back on the thread that started it.
class PdfJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfJob)
public:
    explicit PdfJob(QObject* parent = nullptr);
    // A PDF still under way is stopped, leaving no file, and waited for.
    ~PdfJob() override;

    bool running() const { return m_running; }

    // Starts writing the PDF into fileName. hiddenCells are the texts of the
    // grid's hidden index column, row by row as shown (see collectExportRows).
    void start(const QString& fileName, const QString& heading, const QStringList& hiddenCells,
               const RecordList& records);

signals:
    void gauge(int value);
    void finished(const ReportResult& result);

private:
    ReportResult write(const QString& fileName, const QString& heading,
                       const QStringList& hiddenCells, const RecordList& records);
    void showGauge(int value);
    void end();

    QThreadPool m_worker;
    QFutureWatcher<ReportResult> m_watcher;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{-1}; // the gauge's value last sent
    bool m_running = false;
};
