#include "gui/CentreWindow.h"

#include "browse/Listing.h"
#include "centre/CentreGridModel.h"
#include "common/Clock.h"
#include "common/MonthNames.h"
#include "gui/BrowseShell.h"
#include "gui/CutTextTips.h"
#include "gui/Dialogs.h"
#include "gui/HeadingLabel.h"
#include "gui/Icons.h"
#include "gui/OverdueMarks.h"
#include "gui/ReportPrint.h"
#include "gui/StatisticsView.h"
#include "gui/TreeNodes.h"
#include "gui/WidgetFactory.h"
#include "gui/WindowKeys.h"
#include "print/PdfJob.h"
#include "print/PdfWriter.h"
#include "report/ReportWriter.h"
#include "settings/SettingsFile.h"
#include "stats/RepairTerm.h"
#include "stats/StatisticsTexts.h"
#include "stats/TextTableModel.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// What a node of the tree lists.
enum class Node { Year, Unit, UnitMonth, OpenFaults, Statistics };

QTreeWidgetItem* newNode(const QString& text, Node node, int unit = -1, int month = 0)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    setTreeNode(item, node, unit, month);
    return item;
}

constexpr int GridColumnWidths[CentreGridModel::ColumnCount] = {48,  110, 84, 44, 260,
                                                                130, 88,  44, 240};
// The long texts: the unit, the description, the opposite side and the cause.
bool isLongText(int column)
{
    return column == CentreGridModel::UnitColumn || column == CentreGridModel::DescriptionColumn ||
           column == CentreGridModel::OppositeColumn || column == CentreGridModel::CauseColumn;
}
constexpr int MinimumTextWidth = 90;
constexpr QSize PreferredSize(1180, 760);
// Room for a title bar that the frame does not count before the window is shown.
constexpr int TitleAllowance = 32;

// Bfetch's tip while the folder has the server's settings.
QString fetchTip()
{
    return QStringLiteral("Изтегля архивите на звената за годината от сървъра");
}

// Where the window's size and splitters are kept between runs.
QSettings windowPlaceSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestravon"),
                     QStringLiteral("Quendar-centre-window"));
}

} // namespace

QString CentreWindow::title()
{
    return centreTitle();
}

CentreWindow::CentreWindow(Dialogs& dialogs, const QString& folder, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TCentre"));
    setWindowIcon(quendarIcon());
    m_desk = new CentreDesk(folder, this);
    m_desk->setPdfJob(new PdfJob);
    m_desk->loadSettings();
    createWidgets();
    wireEvents();
    installKeys();
    setWindowTitle(title());
    placeOnScreen();
}

CentreWindow::~CentreWindow() = default;

void CentreWindow::createWidgets()
{
    m_grid = new CentreGridModel(this);
    SGData = newTable(nullptr, "SGData", m_grid);
    SGData->setItemDelegate(new OverdueMarks(SGData));
    SGData->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SGData->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < CentreGridModel::ColumnCount; ++c)
        SGData->setColumnWidth(c, GridColumnWidths[c]);
    SGData->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGData->setSelectionMode(QAbstractItemView::SingleSelection);
    SGData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGData->setWordWrap(false);
    CutTextTips::install(SGData);
    tabLeavesGrid(SGData);

    m_statistics = new StatisticsView;
    m_statistics->setObjectName(QStringLiteral("CentreStatistics"));
    m_pages = new QStackedWidget;
    m_pages->addWidget(SGData);
    m_pages->addWidget(m_statistics);

    TVData = new QTreeWidget;
    TVData->setObjectName(QStringLiteral("TVData"));
    TVData->setHeaderHidden(true);
    // A long unit name is cut in its middle, so its count stays in sight.
    TVData->setTextElideMode(Qt::ElideMiddle);

    Label2 = new HeadingLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont headingFont = Label2->font();
    headingFont.setPointSize(headingFont.pointSize() + 3);
    headingFont.setBold(true);
    Label2->setFont(headingFont);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Label2);
    rightLayout->addWidget(m_pages, 1);

    m_sideSplit = new QSplitter(Qt::Horizontal);
    m_sideSplit->setObjectName(QStringLiteral("SideSplit"));
    m_sideSplit->addWidget(TVData);
    m_sideSplit->addWidget(right);
    m_sideSplit->setStretchFactor(1, 1);
    m_sideSplit->setSizes({230, 950});

    m_lowerSplit = new QSplitter(Qt::Vertical);
    m_lowerSplit->setObjectName(QStringLiteral("LowerSplit"));
    m_lowerSplit->addWidget(m_sideSplit);
    m_lowerSplit->addWidget(createNotReadPanel());
    m_lowerSplit->setStretchFactor(0, 1);
    m_lowerSplit->setSizes({620, 110});

    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("ProgressText"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->hide();
    m_busyHint = new QLabel;
    m_busyHint->setObjectName(QStringLiteral("BusyHint"));
    m_busyHint->setWordWrap(true);
    m_busyHint->hide();
    const QString folderText = QStringLiteral("Папка: ") + m_desk->folder();
    auto* folder = new QLabel(folderText);
    folder->setObjectName(QStringLiteral("FolderLabel"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut rather than widen the window; the tip holds it whole.
    folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folder->setToolTip(folderText);
    auto* status = new QHBoxLayout;
    status->addWidget(folder);
    status->addSpacing(12);
    status->addWidget(m_progressText, 1);
    status->addWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createButtonRow());
    layout->addWidget(m_lowerSplit, 1);
    layout->addWidget(m_busyHint);
    layout->addLayout(status);
}

QWidget* CentreWindow::createButtonRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* yearLabel = new QLabel(QStringLiteral("Година:"));
    SEyear = new QSpinBox;
    SEyear->setObjectName(QStringLiteral("SEyear"));
    SEyear->setRange(1990, 2100);
    SEyear->setValue(std::clamp(Clock::today().year(), 1990, 2100));
    yearLabel->setBuddy(SEyear);
    Bfetch = newButton(row, "Bfetch", QStringLiteral("Изтегли"), fetchTip());
    Bstop = newButton(row, "Bstop", QStringLiteral("Стоп"),
                      QStringLiteral("Спира изтеглянето; изтеглените вече архиви остават (Esc)"));
    Bstop->hide();
    Bexport =
        newButton(row, "Bexport", QStringLiteral("Експорт"), QStringLiteral("Експорт (Ctrl+E)"));
    Bprint = newButton(row, "Bprint", QStringLiteral("Печат"), QStringLiteral("Печат (Ctrl+P)"));
    Bpdf = newButton(row, "Bpdf", QStringLiteral("PDF"), QStringLiteral("PDF"));
    auto* searchLabel = new QLabel(QStringLiteral("Търсене:"));
    Esearch = new QLineEdit;
    Esearch->setObjectName(QStringLiteral("Esearch"));
    Esearch->setToolTip(QStringLiteral("Търсене във всички звена (Ctrl+F)"));
    Esearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(Esearch);
    layout->addWidget(yearLabel);
    layout->addWidget(SEyear);
    layout->addSpacing(12);
    layout->addWidget(Bfetch);
    layout->addWidget(Bstop);
    layout->addWidget(Bexport);
    layout->addWidget(Bprint);
    layout->addWidget(Bpdf);
    layout->addSpacing(12);
    layout->addWidget(searchLabel);
    layout->addWidget(Esearch, 1);
    return row;
}

QWidget* CentreWindow::createNotReadPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notReadTitle = new QLabel;
    m_notReadTitle->setObjectName(QStringLiteral("NotReadTitle"));
    m_notRead = new TextTableModel({QStringLiteral("Файл"), QStringLiteral("Причина")}, this);
    SGNotRead = newTable(nullptr, "SGNotRead", m_notRead);
    SGNotRead->horizontalHeader()->setStretchLastSection(true);
    SGNotRead->setColumnWidth(0, 300);
    SGNotRead->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CutTextTips::install(SGNotRead);
    layout->addWidget(m_notReadTitle);
    layout->addWidget(SGNotRead, 1);
    return panel;
}

void CentreWindow::wireEvents()
{
    connect(SEyear, &QSpinBox::valueChanged, this, &CentreWindow::SEyearChange);
    m_browse = new BrowseShell(TVData, Esearch, this);
    connect(TVData, &QTreeWidget::currentItemChanged, this, &CentreWindow::TVDataChange);
    // A click on the node already chosen ends a search too, as in the unit's
    // window; a new node is shown by TVDataChange.
    connect(m_browse, &BrowseShell::searchEnded, this, [this](bool nodeChanged) {
        if (!nodeChanged)
            showChosen();
    });
    connect(Esearch, &QLineEdit::textChanged, this, &CentreWindow::EsearchChange);
    connect(Bfetch, &QPushButton::clicked, this, &CentreWindow::BfetchClick);
    connect(Bstop, &QPushButton::clicked, this, &CentreWindow::BstopClick);
    connect(Bexport, &QPushButton::clicked, this, &CentreWindow::BexportClick);
    connect(Bprint, &QPushButton::clicked, this, &CentreWindow::BprintClick);
    connect(Bpdf, &QPushButton::clicked, this, &CentreWindow::BpdfClick);
    connect(m_desk, &CentreDesk::opened, this, &CentreWindow::yearOpened);
    connect(m_desk, &CentreDesk::minutePassed, this, &CentreWindow::showOverdue);
    connect(m_desk, &CentreDesk::busyChanged, this, &CentreWindow::showBusy);
    const Announcer* announcer = &m_desk->announcer();
    connect(announcer, &Announcer::told, this, &CentreWindow::tell);
    connect(announcer, &Announcer::progressBegan, this, [this](const QString& text, int maximum) {
        m_progressText->setText(text);
        m_progress->setRange(0, maximum);
        m_progress->setValue(0);
        m_progress->show();
    });
    connect(announcer, &Announcer::progressValue, m_progress, &QProgressBar::setValue);
    connect(announcer, &Announcer::progressText, m_progressText, &QLabel::setText);
    connect(announcer, &Announcer::progressEnded, this, [this] {
        m_progress->hide();
        m_progressText->clear();
    });
}

void CentreWindow::installKeys()
{
    const QKeySequence find(Qt::CTRL | Qt::Key_F);
    const QKeySequence exportKey(Qt::CTRL | Qt::Key_E);
    const QKeySequence printKey(Qt::CTRL | Qt::Key_P);
    connect(new QShortcut(find, this), &QShortcut::activated, m_browse, &BrowseShell::find);
    // A key presses its button, which does nothing while it is disabled, as
    // in the unit's window.
    const auto buttonKey = [this](const QKeySequence& keys, QPushButton* button) {
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QPushButton::click);
    };
    buttonKey(exportKey, Bexport);
    buttonKey(printKey, Bprint);
    leaveKeysToWindow(Esearch, {find, exportKey, printKey});
    m_searchEscape = new QShortcut(QKeySequence(Qt::Key_Escape), Esearch);
    m_searchEscape->setContext(Qt::WidgetShortcut);
    connect(m_searchEscape, &QShortcut::activated, this, &CentreWindow::EsearchEscape);
    // While a download runs, Escape is its Стоп, wherever the focus is; the
    // search entry's Escape waits till then, so that the two never compete.
    m_stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopKey->setEnabled(false);
    connect(m_stopKey, &QShortcut::activated, this, &CentreWindow::BstopClick);
}

void CentreWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    showBusy(m_desk->busy());
    const int thisYear = SEyear->value();
    const int first = m_desk->firstYear(thisYear);
    if (first != thisYear)
        m_yearNote = QStringLiteral("(за %1 г. още няма файлове)").arg(thisYear);
    m_desk->openYear(first);
}

void CentreWindow::closeEvent(QCloseEvent* event)
{
    keepPlace();
    QWidget::closeEvent(event);
}

// The size and the splitters as the user left them, else a size that fits
// the screen the window opens on.
void CentreWindow::placeOnScreen()
{
    QSettings place = windowPlaceSettings();
    const bool restored = restoreGeometry(place.value(QStringLiteral("geometry")).toByteArray());
    m_sideSplit->restoreState(place.value(QStringLiteral("side")).toByteArray());
    m_lowerSplit->restoreState(place.value(QStringLiteral("lower")).toByteArray());
    const QScreen* screen = restored ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(PreferredSize);
        return;
    }
    const QRect room = screen->availableGeometry();
    // Made now, the window knows its frame where the platform says it early.
    create();
    const QSize frame = frameSize() - size();
    const QSize most = room.size() - frame.expandedTo(QSize(0, TitleAllowance));
    if (restored && QRect(geometry()).intersects(room) && size().width() <= most.width() &&
        size().height() <= most.height())
        return;
    resize(PreferredSize.boundedTo(most));
    const int tree = std::clamp(width() * 18 / 100, 160, 230);
    m_sideSplit->setSizes({tree, width() - tree});
    move(room.topLeft() + QPoint((room.width() - width() - frame.width()) / 2,
                                 (room.height() - height() - frame.height()) / 2));
}

void CentreWindow::keepPlace() const
{
    QSettings place = windowPlaceSettings();
    place.setValue(QStringLiteral("geometry"), saveGeometry());
    place.setValue(QStringLiteral("side"), m_sideSplit->saveState());
    place.setValue(QStringLiteral("lower"), m_lowerSplit->saveState());
}

// Each column as wide as its heading and the texts in view. When that is
// wider than the grid, the long texts share what the others leave: those
// narrower than an even share keep their width, the rest get equal shares,
// never narrower than their heading. The grid scrolls sideways for what is
// still more, and a cut text is whole in its tool tip.
void CentreWindow::fitGridColumns()
{
    QHeaderView* header = SGData->horizontalHeader();
    std::vector<int> widths(CentreGridModel::ColumnCount);
    std::vector<int> texts;
    int room = SGData->viewport()->width();
    for (int c = 0; c < CentreGridModel::ColumnCount; ++c) {
        SGData->resizeColumnToContents(c);
        widths[size_t(c)] = std::max(SGData->columnWidth(c), header->sectionSizeHint(c));
        if (isLongText(c))
            texts.push_back(c);
        else
            room -= widths[size_t(c)];
    }
    std::sort(texts.begin(), texts.end(),
              [&](int a, int b) { return widths[size_t(a)] < widths[size_t(b)]; });
    for (size_t t = 0; t < texts.size(); ++t) {
        const int c = texts[t];
        const int share = room / int(texts.size() - t);
        const int least = std::max(MinimumTextWidth, header->sectionSizeHint(c));
        widths[size_t(c)] = std::max(least, std::min(widths[size_t(c)], share));
        room -= widths[size_t(c)];
    }
    for (int c = 0; c < CentreGridModel::ColumnCount; ++c)
        SGData->setColumnWidth(c, widths[size_t(c)]);
}

QString CentreWindow::withYearNote(const QString& heading) const
{
    return m_yearNote.isEmpty() ? heading : heading + QLatin1Char(' ') + m_yearNote;
}

void CentreWindow::SEyearChange()
{
    m_yearNote.clear();
    m_dialogs.tellRefusal(m_desk->openYear(SEyear->value()));
}

void CentreWindow::yearOpened()
{
    // Without the blocker a changed value would reach SEyearChange and ask for the year once more.
    const QSignalBlocker blocker(SEyear);
    SEyear->setValue(m_desk->year().year());
    fillTree();
    showNotRead();
    // fillTree keeps the tree silent, so the new listing has to be shown by hand, after the tree
    // has its current node.
    showChosen();
}

void CentreWindow::fillTree()
{
    const QSignalBlocker blocker(TVData);
    TVData->clear();
    const CentreYear& year = m_desk->year();
    auto* yearNode = newNode(QString::number(year.year()), Node::Year);
    for (int u = 0; u < int(year.units().size()); ++u) {
        auto* unitNode = newNode(QString(), Node::Unit, u);
        for (int m = 1; m <= 12; ++m)
            unitNode->addChild(newNode(MonthNames().at(m - 1), Node::UnitMonth, u, m));
        yearNode->addChild(unitNode);
    }
    TVData->addTopLevelItem(yearNode);
    TVData->addTopLevelItem(newNode(QString(), Node::OpenFaults));
    TVData->addTopLevelItem(newNode(statisticsNodeText(), Node::Statistics));
    showOverdue();
    yearNode->setExpanded(true);
    TVData->setCurrentItem(yearNode);
}

// The units' and the open faults' counts with the overdue faults, and the
// grid's marks, as of now and by the folder's repair term.
void CentreWindow::showOverdue()
{
    const CentreYear& year = m_desk->year();
    const CentreDesk::OverdueCounts overdue = m_desk->overdueCounts();
    QTreeWidgetItem* yearNode = TVData->topLevelItem(0);
    for (int u = 0; yearNode && u < yearNode->childCount() && u < int(year.units().size()); ++u) {
        const CentreUnit& unit = year.units()[size_t(u)];
        QTreeWidgetItem* unitNode = yearNode->child(u);
        const QString text = unitNodeText(unit.label, unit.count, overdue.units[size_t(u)]);
        unitNode->setText(0, text);
        unitNode->setToolTip(0, text + QLatin1Char('\n') + QDir::toNativeSeparators(unit.filePath));
    }
    if (QTreeWidgetItem* open = TVData->topLevelItem(1))
        setNodeText(open, openFaultsNodeText(m_desk->openCount(), overdue.all));
    m_grid->setRepairClock(minuteOf(Clock::now()), m_desk->repairTermHours());
}

void CentreWindow::showNotRead()
{
    std::vector<QStringList> rows;
    for (const NotRead& file : m_desk->year().notRead())
        rows.push_back({file.filePath, file.reason});
    // The count is taken before the rows are moved into the model on the next line.
    m_notReadTitle->setText(QStringLiteral("Непрочетени файлове: %1").arg(rows.size()));
    m_notRead->setRows(std::move(rows));
}

void CentreWindow::showBusy(CentreDesk::Busy busy)
{
    const bool idle = busy == CentreDesk::Busy::Idle;
    Bfetch->setEnabled(idle && m_desk->canFetch());
    Bfetch->setToolTip(
        m_desk->canFetch()
            ? fetchTip()
            : QStringLiteral("Изтеглянето иска настройките на сървъра: файл %1 в папката %2")
                  .arg(settingsFileName(), QDir::toNativeSeparators(m_desk->folder())));
    const bool fetching = busy == CentreDesk::Busy::Fetching;
    Bstop->setVisible(fetching);
    Bstop->setEnabled(fetching);
    m_stopKey->setEnabled(fetching);
    m_searchEscape->setEnabled(!fetching);
    const QString hint = CentreDesk::busyHint(busy);
    m_busyHint->setText(hint);
    m_busyHint->setVisible(!hint.isEmpty());
    Bexport->setEnabled(idle);
    Bprint->setEnabled(idle);
    Bpdf->setEnabled(idle);
    SEyear->setEnabled(idle);
}

void CentreWindow::tell(const Notice& notice)
{
    m_dialogs.tell(notice);
}

std::optional<CentreListing> CentreWindow::shownListing() const
{
    if (m_browse->searching())
        return CentreListing::search(m_browse->searchText());
    const TreeNode node = m_browse->chosenNode(Node::Year);
    switch (Node(node.kind)) {
    case Node::Year:
        return CentreListing::year();
    case Node::Unit:
        return CentreListing::unitYear(node.unit);
    case Node::UnitMonth:
        return CentreListing::unitMonth(node.unit, node.month);
    case Node::OpenFaults:
        return CentreListing::openFaults();
    case Node::Statistics:
        return std::nullopt;
    }
    return std::nullopt;
}

bool CentreWindow::statisticsChosen() const
{
    return m_browse->chosen(Node::Statistics);
}

void CentreWindow::showChosen()
{
    if (const std::optional<CentreListing> what = shownListing())
        showListing(*what);
    else
        showStatistics();
}

void CentreWindow::showListing(const CentreListing& what)
{
    Listed listed = m_desk->list(what, Clock::today());
    // Why this year is shown is said on the year's node, where the window opens.
    Label2->setHeading(what.kind == CentreListing::Kind::Year ? withYearNote(listed.heading)
                                                              : listed.heading);
    m_grid->setRepairClock(minuteOf(Clock::now()), m_desk->repairTermHours());
    m_grid->show(&m_desk->year(), std::move(listed));
    fitGridColumns();
    m_pages->setCurrentWidget(SGData);
    showBusy(m_desk->busy());
}

void CentreWindow::showStatistics()
{
    const FiguresTable table = m_desk->figuresTable();
    Label2->setHeading(table.heading);
    m_statistics->showFigures(table);
    m_pages->setCurrentWidget(m_statistics);
    showBusy(m_desk->busy());
}

void CentreWindow::TVDataChange()
{
    showChosen();
}

void CentreWindow::EsearchChange()
{
    showChosen();
}

void CentreWindow::EsearchEscape()
{
    m_browse->clearSearch();
}

CentreDesk::ExportOrder CentreWindow::listedOrder(const QString& fileName) const
{
    // The heading and rows come from the grid instead of a new listing, so the output matches what
    // is on the screen.
    return {fileName, m_grid->heading(), m_grid->listedIndexes(), m_grid->listedUnits()};
}

void CentreWindow::BfetchClick()
{
    m_dialogs.tellRefusal(m_desk->startFetch());
}

void CentreWindow::BstopClick()
{
    m_desk->stopFetch();
}

void CentreWindow::BexportClick()
{
    if (const std::optional<Refusal> refused = m_desk->refusalToStart()) {
        m_dialogs.tellRefusal(refused);
        return;
    }
    const std::optional<QString> fileName =
        chooseFileToWrite(m_dialogs, ReportFileFilter, m_lastExportName, reportFileName);
    if (!fileName)
        return;
    if (statisticsChosen()) {
        m_dialogs.tellRefusal(m_desk->startStatisticsExport(*fileName));
        return;
    }
    m_dialogs.tellRefusal(m_desk->startExport(listedOrder(*fileName)));
}

// On the statistics node the units' figures are printed, as the unit's window prints its own.
void CentreWindow::BprintClick()
{
    if (statisticsChosen())
        return printStatistics(m_dialogs, m_desk->figuresTable());
    printListed(m_dialogs, listedOrder(QString()), m_desk->year().lines());
}

void CentreWindow::BpdfClick()
{
    if (const std::optional<Refusal> refused = m_desk->refusalToStart()) {
        m_dialogs.tellRefusal(refused);
        return;
    }
    const std::optional<QString> fileName =
        chooseFileToWrite(m_dialogs, PdfFileFilter, m_lastPdfName, pdfFileName);
    if (!fileName)
        return;
    if (statisticsChosen())
        return saveStatisticsPdf(m_dialogs, *fileName, m_desk->figuresTable());
    m_dialogs.tellRefusal(m_desk->startPdf(listedOrder(*fileName)));
}
