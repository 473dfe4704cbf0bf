#pragma once

#include "common/OneWorker.h"
#include "records/RecordCodec.h"
#include "report/ReportTable.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <vector>

// What a report or a PDF writes, in either window: the listed faults, as shown.
struct DocumentOrder {
    QString fileName;
    QString heading;
    std::vector<int> indexes;        // the listed faults, as shown
    std::vector<QString> units = {}; // the centre's: the unit of each listed fault
    bool signatureLines = false;     // the handover sheet's, printed at its foot
    // The rows the report's gauge counts, its heading row among them: the
    // unit's window gives its grid's rows; 0 counts the listed faults and one
    // heading row.
    int gaugeRows = 0;
};

// A document of the listed faults written on a worker thread of its own, so
// that the window stays painted while a year of faults goes into it. The job
// works on its own copies of the order and of the fault lines, so nothing the
// window does meanwhile reaches it. The gauge (0 to 100) and the end come
// back on the thread that started it, in that order. The document desk of
// either window starts and follows it; the PDF's job, which needs painting,
// is made by the window and handed to the desk.
class DocumentJob : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentJob)
public:
    explicit DocumentJob(QObject* parent = nullptr);
    ~DocumentJob() override;

    // Starts writing the order's faults of `records` (the year's lines) into
    // its file, with the unit of each in a column of its own when the order
    // names them (aligned with its indexes).
    virtual void start(DocumentOrder order, const RecordList& records);

signals:
    // The gauge's new value, once for each change.
    void gauge(int value);
    void finished(const ReportResult& result);

protected:
    // Writes the content into the file; runs on the worker thread, and ends
    // early, leaving no file, once stopAsked().
    virtual ReportResult write(const DocumentOrder& order, const ReportContent& content) = 0;
    bool stopAsked() const { return m_stop; }
    // Sends the gauge's value from the worker thread when it changed.
    void showGauge(int value);
    // Stops the document under way, leaving no file, and waits for it: the
    // destructor of each job calls it, while write() may still be called.
    void stopAndWait();

private:
    ReportResult collectAndWrite(const DocumentOrder& order, const RecordList& records);

    OneWorker<ReportResult> m_worker{this,
                                     [this](const ReportResult& result) { emit finished(result); }};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{-1}; // the gauge's value last sent
};
