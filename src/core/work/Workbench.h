#pragma once

#include "browse/EntryWords.h"
#include "common/OneWorker.h"
#include "document/DocumentDesk.h"
#include "edit/FaultEntry.h"
#include "settings/SettingsStore.h"
#include "stats/YearStatistics.h"

#include <QObject>
#include <optional>
#include <vector>

class Delivery;
class QTimer;
class FaultYear;
class YearListings;
struct DeliveryResult;
struct Outcome;
struct ReportResult;
struct SaveResult;

// The work on the open year: the year and its lists, the settings in force,
// the save with the delivery that follows it, and the export. One step runs
// at a time, and this object alone decides which may start and what follows
// what; the window asks it and shows its answers.
//
// A long step reports busyChanged() as it starts and ends; its progress box
// and the notices the user is told go through announcer().
class Workbench final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Workbench)
public:
    // What is under way.
    enum class Busy {
        Idle,
        Saving,     // the year file is written
        Delivering, // the saved year goes to the server: archive, connection, transfer
        Exporting,  // a report workbook, or the statistics workbook, is written
        Printing,   // a PDF of the listed faults is written
    };
    // Whether the window may close now.
    enum class Closing {
        Allowed,
        Wait,          // a save, a transfer, an export or a PDF ends first
        AskTypedEntry, // the detail panel holds an entry not yet stored: the user is asked first
        AskUnsaved,    // the year holds changes: the user is asked first
    };
    // What an export or a PDF writes; its gaugeRows are the grid's rows with
    // its heading row.
    using ExportOrder = DocumentOrder;
    // The settings panel's store: whether the panel closes, the values as
    // stored (to show again), and what to tell.
    struct SettingsStored {
        bool closePanel = false;
        SettingsValues shown;
        std::optional<Notice> notice;
    };

    explicit Workbench(QObject* parent = nullptr);
    ~Workbench() override;

    FaultYear& year() { return *m_year; }
    const FaultYear& year() const { return *m_year; }
    YearListings& listings() { return *m_listings; }
    Delivery& delivery() { return *m_delivery; }
    Busy busy() const { return m_busy; }
    // The progress of the step under way and the notices, for the window.
    Announcer& announcer() { return *m_announcer; }

    // --- the settings in force ---
    const SettingsValues& settings() const { return m_settings; }
    // The panel's controls as the user changes them: they are in force at once.
    void setSettings(const SettingsValues& values);
    // Takes the stored settings at start-up; what to tell when there are none
    // or they cannot be read.
    std::optional<Notice> loadSettings();
    // Normalises and checks the values, writes the settings file, then the copy.
    SettingsStored storeSettings(const SettingsValues& typed);

    // --- the year ---
    // Opens the year file of `year`; nullopt when it is open, else why not.
    std::optional<Notice> openYear(int year);

    // --- long steps ---
    // Why `step` may not start now: nullopt when it may; a refusal with no
    // notice when it is already under way and nothing needs saying.
    std::optional<Refusal> refusalToStart(Busy step) const;
    // Saves the year, then delivers the saved file to the server.
    std::optional<Refusal> startSave();
    std::optional<Refusal> startExport(ExportOrder order);
    // Writes the figures of the open year into fileName; an export like the
    // report's, told the same way.
    std::optional<Refusal> startStatisticsExport(const QString& fileName);

    // --- the figures ---
    // The figures of the open year as of now.
    YearStatistics statistics() const;

    // The job that writes the PDF; the workbench takes it over.
    void setPdfJob(DocumentJob* job);
    // Writes the PDF of the order's faults.
    std::optional<Refusal> startPdf(ExportOrder order);

    // --- the detail panel's entry ---
    // The entry as the panel shows it when it opens; what is typed later is
    // compared with it.
    void editingStarted(const FaultEntry& shown) { m_openedEntry = shown; }
    // Whether the panel's entry holds anything typed since it opened: closing
    // the panel or the window then asks first.
    bool entryTyped(const FaultEntry& typed) const { return typed != m_openedEntry; }

    // --- the words the detail panel offers ---
    // The entries as last gathered; none before the first gathering ends.
    const EntryWords& entryWords() const { return m_words; }
    // Gathers them again on a worker thread when the year was opened or
    // changed since the last time; entryWordsReady() follows.
    void prepareEntryWords();

    // --- closing ---
    // typed: the detail panel's entry while the panel is open.
    Closing closing(const std::optional<FaultEntry>& typed = std::nullopt) const;
    // Drops the year and ends a delivery that has not reached its transfer.
    void close();

signals:
    // A minute of the clock has passed: the overdue faults are counted again
    // (the listings tell when the count changed) and the marks are to follow.
    void minutePassed();
    // entryWords() holds the entries of the year as it was when asked.
    void entryWordsReady();
    void busyChanged(Busy busy);
    // The year file is written and the lines hold its sorted order.
    void yearSaved();

private:
    friend class DocumentDesk; // its work sets the busy state
    std::optional<Notice> suffixProblem() const;
    void entryWordsGathered();
    void minuteTick();
    void setBusy(Busy busy);
    void saveWritten(const SaveResult& written);
    void deliveryConnecting(qint32 archiveSize);
    void deliveryProgress(qint32 bytesSent);
    void deliveryFinished(const DeliveryResult& result);

    FaultYear* m_year = nullptr;
    YearListings* m_listings = nullptr;
    Delivery* m_delivery = nullptr;
    Announcer* m_announcer = nullptr;
    DocumentDesk* m_documents = nullptr;
    SettingsValues m_settings;
    Busy m_busy = Busy::Idle;
    QString m_savedFile;        // the year file the save under way writes
    qint32 m_archiveSize = 0;   // the gauge's end during a transfer
    FaultEntry m_openedEntry;   // the detail panel's entry as it opened
    QTimer* m_minute = nullptr; // the overdue faults follow the clock
    EntryWords m_words;
    OneWorker<EntryWords> m_wordsGathering{this, [this] { entryWordsGathered(); }};
    bool m_wordsStale = true;
    QString m_wordsYearBefore; // the year file the entries' year before was read from
};
