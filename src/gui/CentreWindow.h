#pragma once

#include "centre/CentreDesk.h"

#include <QWidget>

class BrowseShell;
class CentreGridModel;
class Dialogs;
class HeadingLabel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSplitter;
class QPushButton;
class QShortcut;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class StatisticsView;
class TextTableModel;

// The centre's window: every unit's year of one folder, read-only. The tree
// holds the year, each unit with its months, the open faults of all units
// and the statistics; the grid lists what is chosen or searched; the panel at
// the foot says which files were not read and why. The work is the
// CentreDesk's; each handler reads widgets, calls it and writes widgets.
class CentreWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreWindow)
public:
    CentreWindow(Dialogs& dialogs, const QString& folder, QWidget* parent = nullptr);
    ~CentreWindow() override;

    static QString title();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createWidgets();
    QWidget* createButtonRow();
    QWidget* createNotReadPanel();
    void wireEvents();
    void installKeys();
    void placeOnScreen();
    void keepPlace() const;
    void fitGridColumns();
    QString withYearNote(const QString& heading) const;

    void yearOpened();
    void fillTree();
    void showOverdue();
    void showNotRead();
    void showBusy(CentreDesk::Busy busy);
    void tell(const Notice& notice);

    // What the grid is to list: the search while the entry holds text, else
    // the tree's current node; nullopt for the statistics node.
    std::optional<CentreListing> shownListing() const;
    // The statistics node is chosen and no search is typed.
    bool statisticsChosen() const;
    void showChosen();
    void showListing(const CentreListing& what);
    void showStatistics();
    CentreDesk::ExportOrder listedOrder(const QString& fileName) const;

private slots:
    void SEyearChange();
    void TVDataChange();
    void EsearchChange();
    void EsearchEscape();
    void BfetchClick();
    void BstopClick();
    void BexportClick();
    void BprintClick();
    void BpdfClick();

private:
    Dialogs& m_dialogs;
    CentreDesk* m_desk = nullptr;
    BrowseShell* m_browse = nullptr; // the tree, the search and what is listed
    CentreGridModel* m_grid = nullptr;
    TextTableModel* m_notRead = nullptr;

    QSpinBox* SEyear = nullptr;
    QPushButton* Bfetch = nullptr;
    QPushButton* Bstop = nullptr;
    QPushButton* Bexport = nullptr;
    QPushButton* Bprint = nullptr;
    QPushButton* Bpdf = nullptr;
    QLineEdit* Esearch = nullptr;
    QTreeWidget* TVData = nullptr;
    HeadingLabel* Label2 = nullptr; // the heading of what is listed
    QStackedWidget* m_pages = nullptr;
    QTableView* SGData = nullptr;
    StatisticsView* m_statistics = nullptr;
    QLabel* m_notReadTitle = nullptr;
    QTableView* SGNotRead = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_busyHint = nullptr;
    QShortcut* m_stopKey = nullptr;
    QShortcut* m_searchEscape = nullptr;
    QProgressBar* m_progress = nullptr;
    QSplitter* m_sideSplit = nullptr;  // the tree beside what is listed
    QSplitter* m_lowerSplit = nullptr; // the files not read below them

    bool m_shownOnce = false;
    // Said in the year's heading when the year opened at start is not this year.
    QString m_yearNote;
    QString m_lastExportName;
    QString m_lastPdfName;
};
