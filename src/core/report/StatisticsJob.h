#pragma once

#include "common/OneWorker.h"
#include "records/RecordCodec.h"
#include "report/ReportTable.h"
#include "stats/StatisticsTexts.h"

#include <QDateTime>
#include <QObject>

// The statistics workbook written on a worker thread: the figures are drawn
// from a copy of the year's lines and written there, so nothing the window
// does meanwhile reaches them. The end comes back on the thread that started it.
class StatisticsJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsJob)
public:
    explicit StatisticsJob(QObject* parent = nullptr);
    // A workbook still under way is waited for.
    ~StatisticsJob() override;

    // The figures of the year's lines as of now, by months.
    void start(const QString& fileName, const RecordList& lines, int year, const QDateTime& now,
               int repairTermHours = StandardRepairTermHours);
    // A table of figures drawn beforehand, such as the centre's by units.
    void start(const QString& fileName, FiguresTable table);

signals:
    void finished(const ReportResult& result);

private:
    OneWorker<ReportResult> m_worker{this,
                                     [this](const ReportResult& result) { emit finished(result); }};
};
