#include "report/StatisticsJob.h"

#include "report/StatisticsWorkbook.h"
#include "stats/YearStatistics.h"

StatisticsJob::StatisticsJob(QObject* parent) : QObject(parent) {}

StatisticsJob::~StatisticsJob() = default;

void StatisticsJob::start(const QString& fileName, const RecordList& lines, int year,
                          const QDateTime& now, int repairTermHours)
{
    m_worker.run([fileName, lines, year, now, repairTermHours] {
        return writeStatisticsFile(fileName,
                                   computeYearStatistics(lines, year, now, repairTermHours));
    });
}

void StatisticsJob::start(const QString& fileName, FiguresTable table)
{
    m_worker.run(
        [fileName, table = std::move(table)] { return writeStatisticsFile(fileName, table); });
}
