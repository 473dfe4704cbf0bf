#pragma once

#include "delivery/FtpClient.h"
#include "edit/DetailPanel.h"
#include "records/RecordCodec.h"
#include "settings/SettingsPanel.h"

#include <QStringList>
#include <optional>
#include <QWidget>

class Dialogs;
class GridModel;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class QTreeWidget;

// Geometry of the main window that follows the primary screen's height.
int windowHeightForScreen(int screenHeight);
int gridHeightForScreen(int screenHeight);

inline constexpr int NewFault = -2;    // panel target of a fault not yet stored
inline constexpr int LastFilledRow = -2; // row selector: the last filled row

// The main window. It owns every widget, the faults of the open year and the
// delivery state; its handlers read widgets, call the logic below and write
// widgets back.
class TForm1 final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    // arguments are the program's command-line arguments without the program name.
    TForm1(Dialogs& dialogs, const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    // True when creation ended the program (cleanup switch or hand-off): the
    // window must not be shown.
    bool endsWithoutWindow() const { return m_endsWithoutWindow; }

    static QString title();

    // --- widgets of the main window ---
    QLabel* Label2 = nullptr;
    QLabel* ImageSet = nullptr;
    QLabel* Label17 = nullptr;
    QTreeWidget* TVData = nullptr;
    QTableView* SGData = nullptr;
    QPushButton* Badd = nullptr;
    QPushButton* Bdel = nullptr;
    QSpinBox* SEyear = nullptr;
    QPushButton* Bopen = nullptr;
    QFrame* PanelSetings = nullptr;
    QPushButton* Bsave = nullptr;
    QPushButton* Bexport = nullptr;
    QGroupBox* GBsave = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* panel_Detaili = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TVDataChangeDelay = nullptr;

    // --- children of the detail panel ---
    QGroupBox* gb_in = nullptr;
    QGroupBox* gb_out = nullptr;
    QLineEdit* ed_inDate = nullptr;
    QLineEdit* ed_inHM = nullptr;
    QPlainTextEdit* memo_in = nullptr;
    QLineEdit* ed_outDate = nullptr;
    QLineEdit* ed_outHM = nullptr;
    QPlainTextEdit* memo_out = nullptr;
    QLineEdit* ed_atc = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPlainTextEdit* memo_note = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* btn_close = nullptr;

    // --- children of the settings panel ---
    QGroupBox* GBftp = nullptr;
    QLineEdit* EftpHost = nullptr;
    QLineEdit* EftpUser = nullptr;
    QLineEdit* EftpPass = nullptr;
    QLineEdit* EftpDir = nullptr;
    QCheckBox* ChBftpPassMode = nullptr;
    QLineEdit* EfileSuffix = nullptr;
    QLineEdit* Esection = nullptr;
    QPushButton* BsetSave = nullptr;
    QPushButton* BsetCancel = nullptr;

    // --- state ---
    RecordList Records;
    GridModel* grid() const { return m_grid; }
    int Tag = 0;            // 0 until the first showing, then 1
    int panelDetailiTag = NewFault; // edit target: NewFault or the record index
    int Timer1Tag = 1;      // ticks of the transfer read-out
    qint32 LastByteCount = 0;
    int DragStartX = 0;
    int DragStartY = 0;
    bool Dragging = false;

    // The grid's current row (1-based), 0 when none.
    int currentGridRow() const;
    void setCurrentGridRow(int row);
    bool isUnsaved() const;
    // The year file's name for the year shown and the suffix in force.
    QString dataFileName() const;
    // The same, or nullopt (after saying why) when the suffix cannot be part of a file name.
    std::optional<QString> checkedDataFileName();

    // --- handlers and published steps ---
    void FormShow();
    bool FormClose(); // true when the window may close
    void SEyearChange();
    void ButtonsEn();
    void BopenClick();
    void BsaveClick();
    void TVDataRefresh();
    void TVDataChange();
    void SGRefresh(int selector);
    void SGDataLoad(const QString& periodName, int selector);
    void SGDataMouseUp(Qt::MouseButton button, int x, int y);
    void SortStringGrid(int column);
    void SGDataDblClick();
    void BaddClick();
    void BdelClick();
    void btn_SaveClick();
    void btn_closeClick();
    void BsetSaveClick();
    void BsetCancelClick();
    void ImageSetClick();
    void Timer1Timer();
    void BexportClick();
    void FormKeyPress(int key);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    // The cleanup switch and the hand-off to a running instance; true when the
    // program ends here (see TForm1Start.cpp).
    bool handleStartSwitches(const QStringList& arguments);
    // True when a running instance was found and told of this start.
    bool handOffToRunningInstance();
    void createMainWidgets();
    void createDetailPanel();
    void createSettingsPanel();
    void wireEvents();
    void setUnsaved(bool unsaved);
    void reportFileError(const QString& text);
    bool ControlMouseDown(QWidget* panel, QPoint pos);
    bool ControlMouseMove(QWidget* panel, QPoint pos);
    bool ControlMouseUp(QWidget* panel);

    // Settings: load at creation (see TForm1Settings.cpp).
    void loadSettings();
    // Delivery: archive and upload after the local save (see TForm1Delivery.cpp).
    void deliverDataFile(const QString& dataFile);
    bool deliveryRunning() const;

    Dialogs& m_dialogs;
    GridModel* m_grid = nullptr;
    bool m_endsWithoutWindow = false;
    int m_heldYear = 0; // the year whose faults Records holds
    int m_lastSortColumn = 0; // the column of the last heading click, 1 to 4
    // The row that the grid selects when it is reloaded after a save from the
    // panel: the row the fault was opened from, or the last filled row after
    // a new fault. A changed fault still shown selects its own row instead.
    int m_rowToReselect = LastFilledRow;
    QString m_lastExportName;

    // Fault editor (see TForm1Edit.cpp): which fault the detail panel holds.
    void editedRecordsReplaced(); // Records was reloaded or reordered under the panel
    void editedRecordDeleted(int index);
    bool editedRecordReachable() const;
    QByteArray m_editedLine;    // the opened fault's line as it was opened
    int m_editedYear = 0;       // the year it was opened in
    bool m_editedGone = false;  // deleted, or its year no longer held

    // --- delivery: the FTP client and the steps of a running delivery (TForm1Delivery.cpp) ---
    enum class DeliveryPhase { Idle, Starting, Transferring, Finishing };
    void createDelivery();
    void ftpOperationFinished(FtpClient::Operation operation, bool ok);
    void startTransfer();
    void finishTransfer();
    void deliveryFailureExit(const QString& text);
    void endDelivery();
    bool transferRunning() const; // the close guard: Timer1 runs
    void abortDelivery();         // the window closes: end every pending step quietly
    FtpClient* FtpClient1 = nullptr;
    DeliveryPhase m_deliveryPhase = DeliveryPhase::Idle;
    QString m_deliveryArchive;
    // The protected connection as the settings hold it (no panel controls yet).
    bool m_tlsEnabled = false;
    QString m_tlsFingerprint;
};
