#pragma once

#include "records/RecordCodec.h"
#include "report/ReportTable.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <vector>

// One report written on a worker thread, so that the window stays painted
// while a year of faults goes into a workbook. The job works on its own
// copies of the listed indexes and of the fault lines, so nothing the window
// does meanwhile reaches it. The gauge and the end come back on the thread
// that started it, in that order.
class ReportJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportJob)
public:
    // The gauge's value just before data row k (1..m) is written.
    using GaugeOf = std::function<int(int k)>;

    explicit ReportJob(QObject* parent = nullptr);
    // A report still under way is stopped, leaving no file, and waited for.
    ~ReportJob() override;

    // True from start() until finished().
    bool running() const { return m_running; }

    // Starts writing the report into fileName: the faults at `indexes` of
    // the year's lines `records`, in that order, with the unit of each in
    // column H when unitOfIndex names them (see collectExportRows).
    void start(const QString& fileName, const QString& heading, std::vector<int> indexes,
               const RecordList& records, GaugeOf gaugeOf,
               std::vector<QString> unitOfIndex = {});

signals:
    // The gauge's new value, once for each change.
    void gauge(int value);
    void finished(const ReportResult& result);

private:
    ReportResult write(const QString& fileName, const QString& heading,
                       const std::vector<int>& indexes, const RecordList& records,
                       const GaugeOf& gaugeOf, std::vector<QString> unitOfIndex);
    void end();

    // The report's own thread: it ends with the job, not at the process's
    // exit, so what a library keeps for it is freed while the library lives.
    QThreadPool m_worker;
    QFutureWatcher<ReportResult> m_watcher;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};
