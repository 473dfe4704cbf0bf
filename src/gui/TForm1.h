#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class Delivery;
class DetailPanel;
class Dialogs;
class FaultYear;
class GridModel;
class ProgressBox;
class ReportJob;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsPanel;
class YearListings;
struct DeliveryResult;
struct FileResult;
struct Listing;
struct ReportResult;
struct SaveResult;

// Geometry of the main window that follows the primary screen's height.
int windowHeightForScreen(int screenHeight);
int gridHeightForScreen(int screenHeight);

// The main window. The open year, its delivery and the panels are objects of
// their own; the window places the widgets, wires them and answers their
// events, each handler reading widgets, calling an object and writing widgets
// back. Widgets keep their component names as object names, and handlers the
// names of the events they answer.
//
// The handlers are spread over files by subject; none calls into a file
// above it: TForm1.cpp (creation, wiring, showing, closing) calls the rest,
// and TForm1Records.cpp, TForm1Edit.cpp and TForm1Sort.cpp call
// TForm1Browse.cpp, TForm1Settings.cpp and TForm1Delivery.cpp, which call none.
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
    // The row that becomes current when the grid is loaded.
    struct GridRow {
        enum class Kind {
            LastFilled, // the last row that shows a fault, else the first row
            Numbered,   // row `number` (from 0), or the nearest row there is
        };
        Kind kind = Kind::LastFilled;
        int number = 0;
        static GridRow lastFilled() { return {Kind::LastFilled, 0}; }
        static GridRow numbered(int number) { return {Kind::Numbered, number}; }
    };

    // --- creation and wiring (TForm1.cpp) ---
    void FormCreate();
    void createMainWidgets();
    void wireEvents();
    void installKeyPreview(); // TForm1KeyPreview.cpp
    bool FormClose();         // true when the window may close

    // --- the period tree, the search and the grid (TForm1Browse.cpp) ---
    void TVDataRefresh();
    void TVDataChange();
    void TVDataChosen();
    QTreeWidgetItem* openFaultsNode() const;
    void showOpenCount(int count);
    void EsearchChange();
    void EsearchEscape();
    void EsearchFind();
    // What the grid is to list: the search while the entry holds text, else
    // the tree's current node.
    Listing shownListing() const;
    void SGRefresh(GridRow select);
    void SGDataLoad(const Listing& what, GridRow select);
    void showHeading(const QString& heading);
    void clearGrid();
    std::optional<int> currentRow() const;
    void setCurrentRow(int row);

    // --- the year: opening, saving (TForm1Records.cpp) ---
    void ButtonsEn();
    void returnToHeldYear();

    // --- the settings (TForm1Settings.cpp) ---
    void loadSettings();
    // The year file's name for the year shown and the suffix in force, or
    // nullopt (after saying why) when the suffix cannot be part of a file name.
    std::optional<QString> checkedDataFileName();
    // The end of the save started by BsaveClick.
    void yearSaved(const SaveResult& written);

    // --- the delivery after a save (TForm1Delivery.cpp) ---
    void deliverDataFile(const QString& dataFile);
    void deliveryConnecting(qint32 archiveSize);
    void Timer1Timer(qint32 bytesSent);
    void deliveryFinished(const DeliveryResult& result);
    void tellDeliveryResult(const DeliveryResult& result);

    // --- the export's end (TForm1Report.cpp) ---
    void reportFinished(const ReportResult& result);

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
    void btn_SaveClick();
    void btn_closeClick();
    void BsetSaveClick();
    void BsetCancelClick();
    void ImageSetClick();
    void BexportClick();
    void FormKeyPress(int key);

private:
    Dialogs& m_dialogs;
    FaultYear* m_year = nullptr; // "Records"
    YearListings* m_listings = nullptr;
    Delivery* m_delivery = nullptr; // its FTP client "FtpClient1", its timer "Timer1"
    ReportJob* m_report = nullptr;  // the export under way
    GridModel* m_grid = nullptr;

    QLabel* Label2 = nullptr;   // the period heading
    QLabel* ImageSet = nullptr; // the settings picture
    QLabel* Label17 = nullptr;  // the unsaved-data marker
    QTreeWidget* TVData = nullptr;
    QTimer* TVDataChangeDelay = nullptr;
    QTableView* SGData = nullptr;
    QPushButton* Badd = nullptr;
    QPushButton* Bdel = nullptr;
    QSpinBox* SEyear = nullptr;
    QPushButton* Bopen = nullptr;
    SettingsPanel* PanelSetings = nullptr;
    QPushButton* Bsave = nullptr;
    QPushButton* Bexport = nullptr;
    ProgressBox* GBsave = nullptr;
    DetailPanel* panel_Detaili = nullptr;
    QLabel* LabelSearch = nullptr;
    QLineEdit* Esearch = nullptr;

    bool m_shownOnce = false; // the first showing has opened a year
    GridRow m_rowToReselect;  // after a save from the detail panel
    struct SaveUnderWay {
        int row = 0;      // the grid's current row at the click
        QString fileName; // the year file written
    };
    SaveUnderWay m_saveUnderWay;
    int m_lastSortColumn = 0; // the column of the last heading click, 1 to 4
    QString m_lastExportName;
};
