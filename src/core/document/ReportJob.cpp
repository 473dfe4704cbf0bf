#include "document/ReportJob.h"

#include "report/ReportWriter.h"

#include <algorithm>

ReportJob::~ReportJob()
{
    stopAndWait();
}

int ReportJob::gaugeBeforeRow(int k, int gaugeRows)
{
    return std::min(100, (k + 1) * 100 / std::max(gaugeRows, 1));
}

// Runs on the worker thread.
ReportResult ReportJob::write(const DocumentOrder& order, const ReportContent& content)
{
    const int rows = order.gaugeRows > 0 ? order.gaugeRows : int(content.rows.size()) + 1;
    return writeReportFile(order.fileName, content, [this, rows](int k) {
        if (stopAsked())
            return false;
        showGauge(gaugeBeforeRow(k, rows));
        return true;
    });
}
