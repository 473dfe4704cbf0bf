#pragma once

#include "document/DocumentJob.h"

// The PDF of the listed faults, thousands of pages laid out and written on
// the worker thread. Measuring the rows takes the first fifth of the gauge,
// painting the pages the rest.
class PdfJob final : public DocumentJob {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfJob)
public:
    using DocumentJob::DocumentJob;
    // A PDF still under way is stopped, leaving no file, and waited for.
    ~PdfJob() override;

private:
    ReportResult write(const DocumentOrder& order, const ReportContent& content) override;
};
