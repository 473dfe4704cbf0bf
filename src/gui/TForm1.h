#pragma once

#include "browse/GridRow.h"
#include "gui/HeadingLabel.h"
#include "records/FaultYear.h"
#include "work/Workbench.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class BrowseShell;
class DetailPanel;
class Dialogs;
class GridModel;
class ProgressBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsPanel;
class StatisticsView;
class WordOffer;
struct Listing;

// Geometry of the main window that follows the primary screen's height.
int windowHeightForScreen(int screenHeight);
int gridHeightForScreen(int screenHeight);

// The main window. The work on the open year (the year, its save and
// delivery, the export, the settings in force and what may run now) is the
// Workbench's; the window places the widgets, wires them and answers their
// events, each handler reading widgets, calling an object and writing widgets
// back. Widgets keep their component names as object names, and handlers the
// names of the events they answer.
//
// The handlers are spread over files by subject: TForm1.cpp (creation,
// wiring, showing, closing), TForm1Browse.cpp (the period tree, the search,
// the grid), TForm1Records.cpp (opening and saving the year, what the work
// under way shows, the boxes told), TForm1Edit.cpp (the detail panel),
// TForm1Sort.cpp (sorting by a heading), TForm1Report.cpp (the export),
// TForm1Print.cpp (printing and the PDF), TForm1Settings.cpp (the settings
// panel) and TForm1KeyPreview.cpp (the window's keys).
class TForm1 final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    static QString title();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- creation and wiring (TForm1.cpp) ---
    void FormCreate();
    void createMainWidgets();
    void wireEvents();
    void offerEarlierEntries();
    void installKeyPreview(); // TForm1KeyPreview.cpp
    void installKeys();       // TForm1KeyPreview.cpp
    bool FormClose();         // true when the window may close
    bool settleTypedEntry();

    // --- the period tree, the search and the grid (TForm1Browse.cpp) ---
    void TVDataRefresh();
    void TVDataChange();
    void TVDataChosen();
    QTreeWidgetItem* openFaultsNode() const;
    // The open faults node's counts and the grid's overdue marks, as of now.
    void showOverdue();
    void EsearchChange();
    void EsearchEscape();
    void EsearchFind();
    // What the grid is to list: the search while the entry holds text, else
    // the tree's current node.
    Listing shownListing() const;
    // The month of the tree's current node; 0 for the year, the open faults
    // or the statistics.
    int chosenMonth() const;
    // The statistics node is chosen and no search is typed.
    bool statisticsChosen() const;
    // The handover sheet is chosen and no search is typed.
    bool shiftChosen() const;
    void SGRefresh(GridRow select);
    // Shows what is chosen: the statistics in the grid's place, or the grid.
    void showChosen(GridRow select);
    void showStatistics();
    void SGDataLoad(const Listing& what, GridRow select);
    void showHeading(const QString& heading);
    void clearGrid();
    std::optional<int> currentRow() const;
    void setCurrentRow(int row);
    // The keyboard goes back to the list: the grid, or the tree where the
    // statistics stand instead.
    void focusList();

    // --- the year: opening, saving, what the work under way shows (TForm1Records.cpp) ---
    void ButtonsEn();
    void returnToHeldYear();
    void showLastNodes();
    void yearSaved();
    // Undo and redo are enabled while they can do anything.
    void showHistory();
    void showStepDone(const FaultYear::StepDone& done);
    void showBusy(Workbench::Busy busy);
    void tell(const Notice& notice);

    // --- sorting by a heading (TForm1Sort.cpp) ---
    void SGDataMouseUp(Qt::MouseButton button, int x, int y);
    void SortStringGrid(int column);

private slots:
    void FormShow();
    void SEyearChange();
    void BopenClick();
    void BsaveClick();
    void SGDataDblClick();
    void BaddClick();
    void BdelClick();
    void BundoClick();
    void BredoClick();
    void btn_SaveClick();
    void btn_closeClick();
    void panel_DetailiEscape();
    void BsetSaveClick();
    void BsetCancelClick();
    void ImageSetClick();
    void BexportClick();
    void BprintClick(); // TForm1Print.cpp
    void BpdfClick();
    void FormKeyPress(int key);

private:
    Dialogs& m_dialogs;
    // The open year ("Records"), its delivery (the FTP client "FtpClient1",
    // the timer "Timer1") and the export.
    Workbench* m_work = nullptr;
    GridModel* m_grid = nullptr;
    BrowseShell* m_browse = nullptr; // the tree, the search and what is listed

    HeadingLabel* Label2 = nullptr; // the period heading
    QLabel* ImageSet = nullptr;     // the settings picture
    QLabel* Label17 = nullptr;      // the unsaved-data marker
    QTreeWidget* TVData = nullptr;
    QTimer* TVDataChangeDelay = nullptr;
    QTableView* SGData = nullptr;
    StatisticsView* m_statistics = nullptr; // shown instead of SGData on the statistics node
    QPushButton* Badd = nullptr;
    QPushButton* Bdel = nullptr;
    QPushButton* Bundo = nullptr;
    QPushButton* Bredo = nullptr;
    QSpinBox* SEyear = nullptr;
    QPushButton* Bopen = nullptr;
    SettingsPanel* PanelSetings = nullptr;
    QPushButton* Bsave = nullptr;
    QPushButton* Bexport = nullptr;
    QPushButton* Bprint = nullptr;
    QPushButton* Bpdf = nullptr;
    ProgressBox* GBsave = nullptr;
    DetailPanel* panel_Detaili = nullptr;
    QLabel* LabelSearch = nullptr;
    QLineEdit* Esearch = nullptr;

    bool m_shownOnce = false;             // the first showing has opened a year
    GridRow m_rowToReselect;              // after a save from the detail panel
    int m_rowAtSave = 0;                  // the grid's current row when the save began
    std::vector<WordOffer*> m_wordOffers; // the detail panel's offered entries
    QString m_lastExportName;
    QString m_lastPdfName;
};
