#pragma once

#include "document/DocumentJob.h"

// The report workbook of the listed faults. Its gauge follows the rows the
// order counts: (k + 1) * 100 / gaugeRows just before data row k (1..m) is
// written, the heading row counted first, so that the last row fills it.
class ReportJob final : public DocumentJob {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportJob)
public:
    using DocumentJob::DocumentJob;
    // A report still under way is stopped, leaving no file, and waited for.
    ~ReportJob() override;

    static int gaugeBeforeRow(int k, int gaugeRows);

private:
    ReportResult write(const DocumentOrder& order, const ReportContent& content) override;
};
