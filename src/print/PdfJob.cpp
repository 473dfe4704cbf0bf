#include "print/PdfJob.h"

#include "print/PdfWriter.h"

#include <algorithm>

namespace {

// Measuring the rows takes this share of the gauge, painting the pages the rest.
constexpr int MeasuredShare = 20;

} // namespace

PdfJob::~PdfJob()
{
    stopAndWait();
}

// Runs on the worker thread.
ReportResult PdfJob::write(const DocumentOrder& order, const ReportContent& content)
{
    const auto measured = [this](int done, int total) {
        showGauge(done * MeasuredShare / std::max(total, 1));
        return !stopAsked();
    };
    const auto painted = [this](int done, int total) {
        showGauge(MeasuredShare + done * (100 - MeasuredShare) / std::max(total, 1));
        return !stopAsked();
    };
    return writePdfFile(order.fileName, content, measured, painted);
}
