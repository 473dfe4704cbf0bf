#pragma once
// The main window in a window benchmark, driven as a user drives it: its
// widgets found by their object names, clicks delivered where they land.
#include "gui/Dialogs.h"
#include "gui/TForm1.h"

class FaultYear;
class QLineEdit;
class QTableView;
class QTimer;

namespace bench {

// Answers every box quietly; the save dialog returns the name given.
class SilentDialogs final : public Dialogs {
public:
    explicit SilentDialogs(QString saveName = {}) : m_saveName(std::move(saveName)) {}
    void message(Kind, const QString&) override {}
    Answer question(const QString&) override { return Answer::No; }
    std::optional<QString> saveFileName(const QString&, const QString&) override;
    std::optional<QString> password(const QString&, const QString&) override { return {}; }
    // The real preview, shown until its pages are painted, then closed; the
    // seconds from the call to the pages painted go to lastPreviewSeconds.
    void printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    double lastPreviewSeconds = 0;

private:
    QString m_saveName;
};

// The longest the event loop went without turning while it ran: a timer due
// every millisecond records the largest gap between its ticks.
class StallMeter final {
    Q_DISABLE_COPY_MOVE(StallMeter)
public:
    StallMeter();
    ~StallMeter();
    // Seconds of the longest gap so far, the last one up to now included.
    double longestSeconds() const;

private:
    QTimer* m_timer;
    qint64 m_lastTickNs;
    qint64 m_longestNs = 0;
};

class BenchWindow final {
    Q_DISABLE_COPY_MOVE(BenchWindow)
public:
    // The window shown, its first showing over.
    explicit BenchWindow(Dialogs& dialogs);

    // "Отвори": the year of the year selector, its current month selected.
    void clickOpen();
    // The year node chosen in the tree, and the grid listing it.
    void listYearNode();
    // A release of the left button on the heading of the grid's column.
    void releaseOnHeading(int column);
    // "Експорт", and the wait for the export's end.
    void clickExport();
    // "Запази", and the wait for the delivery's end (the button back).
    void clickSave();
    // One character typed into the search entry, and the grid painted.
    void typeInSearch(QChar character);
    // Escape in the search entry, and the grid painted.
    void escapeSearch();
    // The open faults node chosen in the tree, and the grid listing it.
    void listOpenFaultsNode();
    // The statistics node chosen in the tree, and its figures painted.
    void showStatisticsNode();

    QTableView& grid() const { return *m_grid; }
    // Faults the grid lists, and faults the open year holds.
    int listedFaults() const;
    qsizetype heldFaults() const;

private:
    // Lets the tree's delayed change report and the repaints it causes run.
    void settle();

    TForm1 m_form;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    const FaultYear* m_year = nullptr;
};

} // namespace bench
