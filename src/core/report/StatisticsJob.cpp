#include "report/StatisticsJob.h"

#include "report/StatisticsWorkbook.h"
#include "stats/YearStatistics.h"

#include <QtConcurrent/QtConcurrentRun>

StatisticsJob::StatisticsJob(QObject* parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<ReportResult>::finished, this, &StatisticsJob::end);
}

StatisticsJob::~StatisticsJob()
{
    m_watcher.waitForFinished();
}

void StatisticsJob::start(const QString& fileName, const RecordList& lines, int year,
                          const QDateTime& now, int repairTermHours)
{
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(&m_worker, [fileName, lines, year, now, repairTermHours] {
        return writeStatisticsFile(fileName,
                                   computeYearStatistics(lines, year, now, repairTermHours));
    }));
}

void StatisticsJob::start(const QString& fileName, FiguresTable table)
{
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(&m_worker, [fileName, table = std::move(table)] {
        return writeStatisticsFile(fileName, table);
    }));
}

void StatisticsJob::end()
{
    m_running = false;
    emit finished(m_watcher.result());
}
