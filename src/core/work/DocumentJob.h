#pragma once

#include "records/RecordCodec.h"
#include "report/ReportTable.h"

#include <QObject>
#include <QString>
#include <vector>

// A file of the listed faults written on a worker thread by a library that
// the core does not link: the PDF, which needs painting. The Workbench starts
// and follows it as it does the export; the window hands it the job.
class DocumentJob : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentJob)
public:
    using QObject::QObject;
    ~DocumentJob() override = default;

    // Starts writing the faults at `indexes` (as listed) of `records` into
    // fileName under the heading; with the unit of each in a column of its
    // own when unitOfIndex names them (aligned with indexes); with the
    // handover's signature lines at the foot when signatureLines is set.
    virtual void start(const QString& fileName, const QString& heading, std::vector<int> indexes,
                       const RecordList& records, std::vector<QString> unitOfIndex = {},
                       bool signatureLines = false) = 0;

signals:
    // The gauge's new value, 0 to 100, once for each change.
    void gauge(int value);
    void finished(const ReportResult& result);
};
