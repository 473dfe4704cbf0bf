#pragma once

#include "centre/CentreFigures.h"
#include "centre/CentreYear.h"
#include "common/OneWorker.h"
#include "document/DocumentDesk.h"
#include "settings/SettingsStore.h"
#include "stats/StatisticsTexts.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class CentreFetch;
struct FetchOutcome;

// The centre's work on the units' year: the folder read, the year held with
// its figures, and the exports. One step runs at a time, and this object
// alone decides which may start; the window asks it and shows its answers.
// Nothing here writes the units' files: the folder is only read.
class CentreDesk final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreDesk)
public:
    enum class Busy {
        Idle,
        Reading,   // the units' files of a year are read
        Fetching,  // the year's archives are downloaded from the server
        Exporting, // a report or the statistics workbook is written
        Printing,  // a PDF of the listed faults is written
    };
    // What an export or a PDF writes: the listed faults, as shown, with their units.
    using ExportOrder = DocumentOrder;

    // folder: where the units' files are, which is also where the download
    // cache lives.
    explicit CentreDesk(const QString& folder, QObject* parent = nullptr);
    ~CentreDesk() override;

    QString folder() const { return m_folder; }
    QString cacheFolder() const;
    // The folders the units' files are read from: the folder, then the cache
    // once there is one.
    QStringList sourceFolders() const;
    // The years of which the folders hold files, and the year chosen at start.
    QList<int> yearsFound() const;
    // The year to open at start: this year when the folders hold a file of
    // it, else the latest earlier year they hold (early in January no unit
    // has uploaded the new year yet), else the latest they hold at all.
    int firstYear(int thisYear) const;

    Busy busy() const { return m_busy; }
    // The progress of the step under way and the notices, for the window.
    Announcer& announcer() { return *m_announcer; }
    const CentreYear& year() const { return *m_year; }
    const CentreFigures& figures() const { return m_figures; }
    // The figures as the statistics view and workbook show them: a row for
    // each unit, then the centre's.
    FiguresTable figuresTable() const;
    // The faults of all units without a cleared date.
    int openCount() const { return m_figures.all.withoutClearedDate; }
    // The repair term of the folder's settings (24 hours without them), and
    // the open faults past it at the clock's now: of every unit together and
    // of each unit (aligned with the year's units).
    int repairTermHours() const;
    struct OverdueCounts {
        int all = 0;
        std::vector<int> units;
    };
    OverdueCounts overdueCounts() const;

    // The connection settings of the folder, if it has any: without them
    // nothing can be downloaded.
    void loadSettings();
    bool canFetch() const { return m_settings.has_value(); }
    // Downloads the held year's archives from the server into the cache and
    // reads the year again; refused while another step runs or without settings.
    std::optional<Refusal> startFetch();
    // Stops the download under way (the window's Стоп or Escape); the copies
    // fetched before are kept and the year is read again. False when none runs.
    bool stopFetch();
    // What can still be done while `busy` runs, for the window to show; empty
    // when there is nothing to say.
    static QString busyHint(Busy busy);

    // Reads every unit's files of the year on worker threads; opened() follows.
    // Refused, with a word to choose the year again, while another step runs.
    std::optional<Refusal> openYear(int year);

    Listed list(const CentreListing& what, QDate today);

    // Why an export, a PDF or a download may not start now: nullopt when
    // nothing runs; a refusal with no notice (the step under way is shown)
    // while another step runs. The window asks before it asks for a file.
    std::optional<Refusal> refusalToStart() const;
    // Each starts its step and gives nullopt, or gives refusalToStart()'s refusal.
    std::optional<Refusal> startExport(ExportOrder order);
    std::optional<Refusal> startPdf(ExportOrder order);
    // The statistics of the units and the centre as a workbook.
    std::optional<Refusal> startStatisticsExport(const QString& fileName);
    // The pdf job is the window's to make: it paints, which the core does not link.
    void setPdfJob(DocumentJob* job);

signals:
    // A minute of the clock has passed: the overdue marks and counts follow.
    void minutePassed();
    void busyChanged(CentreDesk::Busy busy);
    // A year was read: year() and figures() hold it.
    void opened();

private:
    friend class DocumentDesk; // its work sets the busy state
    struct Opened {
        CentreYear year;
        CentreFigures figures;
    };
    void setBusy(Busy busy);
    void yearRead();
    void fetchProgress(qint64 done, qint64 total);
    void fetchFinished(const FetchOutcome& outcome);

    QString m_folder;
    std::optional<SettingsValues> m_settings;
    Busy m_busy = Busy::Idle;
    std::unique_ptr<CentreYear> m_year;
    CentreFigures m_figures;
    LineSearch m_search;
    OneWorker<std::shared_ptr<Opened>> m_reader{this, [this] { yearRead(); }};
    Announcer* m_announcer = nullptr;
    DocumentDesk* m_documents = nullptr;
    CentreFetch* m_fetch = nullptr;
    int m_chosenYear = 0; // the year read last, or being read
};

// What the user is told of a fetch of the year's archives.
Notice fetchNotice(const FetchOutcome& outcome, int year);
