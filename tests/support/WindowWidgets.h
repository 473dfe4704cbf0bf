/*
 * Gathers a window's controls for tests in one struct. Building WindowWidgets on a window looks up
 * the year object and each listed control once by object name, and keeps the results as constant
 * pointers and references. Tests then type, click and read through them, while the open year, its
 * faults and the table's model are handed out as const. Everything refers into the window, which
 * therefore has to outlive the struct.
 */
#pragma once
// The main window as a test reaches it: each widget found by its object
// name (the component names), and the open year's list found the same way,
// read only.
#include "browse/GridModel.h"
#include "records/FaultYear.h"
#include "settings/SettingsStore.h"
#include "support/FrontDoor.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

// Nothing is looked up again after construction, so a control the window creates or replaces later
// is not picked up.
struct WindowWidgets {
    explicit WindowWidgets(QWidget& window)
        : window(window), year(*frontdoor::child<FaultYear>(window, QStringLiteral("Records")))
    {
    }

    // T has to fit the object behind the name but need not be a widget: Timer1 is found the same
    // way.
    template <class T> T* find(const char* name) const
    {
        return frontdoor::child<T>(window, QString::fromLatin1(name));
    }

    // Has to stay ahead of the pointers below: their initialisers call find(), which reads this
    // reference, and C++ initialises members in declaration order.
    QWidget& window; // the main window itself
    // Bound to the window's own object rather than to a copy, so later changes by the program show
    // through it.
    const FaultYear& year;

    // --- the main window ---
    QLabel* const Label2 = find<QLabel>("Label2");
    QLabel* const ImageSet = find<QLabel>("ImageSet");
    QLabel* const Label17 = find<QLabel>("Label17");
    QTreeWidget* const TVData = find<QTreeWidget>("TVData");
    QTableView* const SGData = find<QTableView>("SGData");
    QPushButton* const Badd = find<QPushButton>("Badd");
    QPushButton* const Bdel = find<QPushButton>("Bdel");
    QSpinBox* const SEyear = find<QSpinBox>("SEyear");
    QPushButton* const Bopen = find<QPushButton>("Bopen");
    // The object name is matched as text, so this spelling has to change together with the
    // window's.
    QFrame* const PanelSetings = find<QFrame>("PanelSetings");
    QPushButton* const Bsave = find<QPushButton>("Bsave");
    QPushButton* const Bexport = find<QPushButton>("Bexport");
    QGroupBox* const GBsave = find<QGroupBox>("GBsave");
    QProgressBar* const Gauge1 = find<QProgressBar>("Gauge1");
    QLabel* const Label1 = find<QLabel>("Label1");
    QFrame* const panel_Detaili = find<QFrame>("panel_Detaili");
    QTimer* const Timer1 = find<QTimer>("Timer1");

    // --- the detail panel ---
    QGroupBox* const gb_in = find<QGroupBox>("gb_in");
    QGroupBox* const gb_out = find<QGroupBox>("gb_out");
    QLineEdit* const ed_inDate = find<QLineEdit>("ed_inDate");
    QLineEdit* const ed_inHM = find<QLineEdit>("ed_inHM");
    QPlainTextEdit* const memo_in = find<QPlainTextEdit>("memo_in");
    QLineEdit* const ed_outDate = find<QLineEdit>("ed_outDate");
    QLineEdit* const ed_outHM = find<QLineEdit>("ed_outHM");
    QPlainTextEdit* const memo_out = find<QPlainTextEdit>("memo_out");
    QLineEdit* const ed_atc = find<QLineEdit>("ed_atc");
    QLabel* const Label15 = find<QLabel>("Label15");
    QLabel* const Label16 = find<QLabel>("Label16");
    QPlainTextEdit* const memo_note = find<QPlainTextEdit>("memo_note");
    QPushButton* const btn_save = find<QPushButton>("btn_save");
    QPushButton* const btn_close = find<QPushButton>("btn_close");

    // --- the settings panel ---
    QGroupBox* const GBftp = find<QGroupBox>("GBftp");
    QLineEdit* const EftpHost = find<QLineEdit>("EftpHost");
    QLineEdit* const EftpUser = find<QLineEdit>("EftpUser");
    QLineEdit* const EftpPass = find<QLineEdit>("EftpPass");
    QLineEdit* const EftpDir = find<QLineEdit>("EftpDir");
    QCheckBox* const ChBftpPassMode = find<QCheckBox>("ChBftpPassMode");
    QLineEdit* const EfileSuffix = find<QLineEdit>("EfileSuffix");
    QLineEdit* const Esection = find<QLineEdit>("Esection");
    QCheckBox* const ChBftpTls = find<QCheckBox>("ChBftpTls");
    QLineEdit* const EftpFingerprint = find<QLineEdit>("EftpFingerprint");
    QPushButton* const BsetSave = find<QPushButton>("BsetSave");
    QPushButton* const BsetCancel = find<QPushButton>("BsetCancel");

    // Puts the FTP settings into the entries of the settings panel.
    void enterFtpSettings(const SettingsValues& v) const
    {
        // Fills five entries and leaves the suffix, section, TLS and fingerprint ones as they
        // were. No button is pressed here, so a test that wants the values stored has to go on to
        // BsetSave itself.
        EftpHost->setText(v.host);
        EftpUser->setText(v.user);
        EftpPass->setText(v.password);
        EftpDir->setText(v.directory);
        ChBftpPassMode->setChecked(v.passive);
    }

    // The faults of the open year, in the list's order.
    const RecordList& records() const { return year.lines(); }
    // The grid's model, read only.
    const GridModel& grid() const { return *static_cast<const GridModel*>(SGData->model()); }
    // The grid's current row (1-based), 0 when none.
    int currentGridRow() const { return frontdoor::currentRow(*SGData); }
};
