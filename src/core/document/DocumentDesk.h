#pragma once

#include "document/Announcer.h"
#include "document/DocumentJob.h"
#include "document/Notice.h"
#include "document/Refusal.h"
#include "stats/StatisticsTexts.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class ReportJob;
class StatisticsJob;

// The documents of the listed faults, the same in both windows: the report
// workbook, the statistics workbook and the PDF, one at a time. It starts
// the jobs, follows their gauges and tells how each ended, through its
// owner's announcer; whether one may start now its owner decides (the
// Workbench, the CentreDesk), who follows work() into its own state.
class DocumentDesk final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentDesk)
public:
    enum class Work {
        None,
        Exporting, // a report workbook, or the statistics workbook, is written
        Printing,  // a PDF of the listed faults is written
    };

    DocumentDesk(Announcer& announcer, QObject* parent);
    ~DocumentDesk() override;

    Work work() const { return m_work; }
    // The job that writes the PDF, made by the window (it needs painting);
    // the desk takes it over.
    void setPdfJob(DocumentJob* job);
    bool canWritePdf() const { return m_pdf != nullptr; }

    // Each starts at once; the owner has made sure that nothing else runs.
    void startReport(DocumentOrder order, const RecordList& records);
    void startPdf(DocumentOrder order, const RecordList& records);
    // The figures of the year's lines as of `now`, by months.
    void startStatistics(const QString& fileName, const RecordList& lines, int year,
                         const QDateTime& now, int repairTermHours);
    // A table of figures drawn beforehand, such as the centre's by units.
    void startStatistics(const QString& fileName, FiguresTable table);

    // The owner's busy state follows the desk's work: the owner's Busy names
    // Idle, Exporting and Printing, and its setBusy() takes one.
    template <typename Owner> void followedBy(Owner* owner)
    {
        using Busy = typename Owner::Busy;
        connect(this, &DocumentDesk::workChanged, owner, [owner](Work work) {
            owner->setBusy(work == Work::Exporting  ? Busy::Exporting
                           : work == Work::Printing ? Busy::Printing
                                                    : Busy::Idle);
        });
    }

signals:
    void workChanged(DocumentDesk::Work work);

private:
    // The job's gauge goes to the announcer, and its end is told by endNotice.
    void follow(DocumentJob* job, Notice (*endNotice)(const ReportResult&));
    void begin(Work work, const QString& text);
    void end(const Notice& notice, bool ok);

    Announcer& m_announcer;
    ReportJob* m_report = nullptr;
    StatisticsJob* m_statistics = nullptr;
    DocumentJob* m_pdf = nullptr;
    Work m_work = Work::None;
};
