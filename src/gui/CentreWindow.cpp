#include "gui/CentreWindow.h"

#include "centre/CentreGridModel.h"
#include "common/Clock.h"
#include "common/MonthNames.h"
#include "gui/Dialogs.h"
#include "gui/Icons.h"
#include "gui/ReportPrint.h"
#include "gui/StatisticsView.h"
#include "gui/WidgetFactory.h"
#include "gui/WindowKeys.h"
#include "print/PdfJob.h"
#include "print/PdfWriter.h"
#include "report/ReportWriter.h"
#include "stats/StatisticsTexts.h"
#include "stats/TextTableModel.h"
#include "work/DocumentNotices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// What a node of the tree lists.
enum class Node { Year, Unit, UnitMonth, OpenFaults, Statistics };
constexpr int NodeRole = Qt::UserRole;
constexpr int UnitRole = Qt::UserRole + 1;
constexpr int MonthRole = Qt::UserRole + 2;

QTreeWidgetItem* newNode(const QString& text, Node node, int unit = -1, int month = 0)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, NodeRole, int(node));
    item->setData(0, UnitRole, unit);
    item->setData(0, MonthRole, month);
    return item;
}

Node nodeOf(const QTreeWidgetItem* item)
{
    return item ? Node(item->data(0, NodeRole).toInt()) : Node::Year;
}

constexpr int GridRowHeight = 18;
constexpr int GridColumnWidths[CentreGridModel::ColumnCount] = {48, 110, 84, 44, 260, 130,
                                                                 88, 44, 240};

QPushButton* addButton(QWidget* parent, const char* name, const QString& text,
                       const QString& tip)
{
    QPushButton* button = newButton(parent, name, text);
    button->setToolTip(tip);
    return button;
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
    resize(1180, 760);
}

CentreWindow::~CentreWindow() = default;

void CentreWindow::createWidgets()
{
    m_grid = new CentreGridModel(this);
    SGData = new QTableView;
    SGData->setObjectName(QStringLiteral("SGData"));
    SGData->setModel(m_grid);
    SGData->verticalHeader()->hide();
    SGData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGData->verticalHeader()->setMinimumSectionSize(GridRowHeight);
    SGData->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    SGData->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SGData->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < CentreGridModel::ColumnCount; ++c)
        SGData->setColumnWidth(c, GridColumnWidths[c]);
    SGData->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGData->setSelectionMode(QAbstractItemView::SingleSelection);
    SGData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGData->setWordWrap(false);
    tabLeavesGrid(SGData);

    m_statistics = new StatisticsView;
    m_statistics->setObjectName(QStringLiteral("CentreStatistics"));
    m_pages = new QStackedWidget;
    m_pages->addWidget(SGData);
    m_pages->addWidget(m_statistics);

    TVData = new QTreeWidget;
    TVData->setObjectName(QStringLiteral("TVData"));
    TVData->setHeaderHidden(true);

    Label2 = new QLabel;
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

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(TVData);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 950});

    auto* lowerSplit = new QSplitter(Qt::Vertical);
    lowerSplit->addWidget(split);
    lowerSplit->addWidget(createNotReadPanel());
    lowerSplit->setStretchFactor(0, 1);
    lowerSplit->setSizes({620, 110});

    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("ProgressText"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->hide();
    m_busyHint = new QLabel;
    m_busyHint->setObjectName(QStringLiteral("BusyHint"));
    m_busyHint->setWordWrap(true);
    m_busyHint->hide();
    auto* folder = new QLabel(QStringLiteral("Папка: ") + m_desk->folder());
    folder->setObjectName(QStringLiteral("FolderLabel"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* status = new QHBoxLayout;
    status->addWidget(folder);
    status->addSpacing(12);
    status->addWidget(m_progressText, 1);
    status->addWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createButtonRow());
    layout->addWidget(lowerSplit, 1);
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
    Bfetch = addButton(row, "Bfetch", QStringLiteral("Изтегли"),
                       QStringLiteral("Изтегля архивите на звената за годината от сървъра"));
    Bstop = addButton(row, "Bstop", QStringLiteral("Стоп"),
                      QStringLiteral("Спира изтеглянето; изтеглените вече архиви остават (Esc)"));
    Bstop->hide();
    Bexport = addButton(row, "Bexport", QStringLiteral("Експорт"), QStringLiteral("Експорт (Ctrl+E)"));
    Bprint = addButton(row, "Bprint", QStringLiteral("Печат"), QStringLiteral("Печат (Ctrl+P)"));
    Bpdf = addButton(row, "Bpdf", QStringLiteral("PDF"), QStringLiteral("PDF"));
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
    SGNotRead = new QTableView;
    SGNotRead->setObjectName(QStringLiteral("SGNotRead"));
    SGNotRead->setModel(m_notRead);
    SGNotRead->verticalHeader()->hide();
    SGNotRead->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    SGNotRead->horizontalHeader()->setStretchLastSection(true);
    SGNotRead->setColumnWidth(0, 300);
    SGNotRead->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_notReadTitle);
    layout->addWidget(SGNotRead, 1);
    return panel;
}

void CentreWindow::wireEvents()
{
    connect(SEyear, &QSpinBox::valueChanged, this, &CentreWindow::SEyearChange);
    connect(TVData, &QTreeWidget::currentItemChanged, this, &CentreWindow::TVDataChange);
    connect(Esearch, &QLineEdit::textChanged, this, &CentreWindow::EsearchChange);
    connect(Bfetch, &QPushButton::clicked, this, &CentreWindow::BfetchClick);
    connect(Bstop, &QPushButton::clicked, this, &CentreWindow::BstopClick);
    connect(Bexport, &QPushButton::clicked, this, &CentreWindow::BexportClick);
    connect(Bprint, &QPushButton::clicked, this, &CentreWindow::BprintClick);
    connect(Bpdf, &QPushButton::clicked, this, &CentreWindow::BpdfClick);
    connect(m_desk, &CentreDesk::opened, this, &CentreWindow::yearOpened);
    connect(m_desk, &CentreDesk::busyChanged, this, &CentreWindow::showBusy);
    connect(m_desk, &CentreDesk::told, this, &CentreWindow::tell);
    connect(m_desk, &CentreDesk::progressBegan, this, [this](const QString& text, int maximum) {
        m_progressText->setText(text);
        m_progress->setRange(0, maximum);
        m_progress->setValue(0);
        m_progress->show();
    });
    connect(m_desk, &CentreDesk::progressValue, m_progress, &QProgressBar::setValue);
    connect(m_desk, &CentreDesk::progressText, m_progressText, &QLabel::setText);
    connect(m_desk, &CentreDesk::progressEnded, this, [this] {
        m_progress->hide();
        m_progressText->clear();
    });
}

void CentreWindow::installKeys()
{
    const auto key = [this](QKeySequence sequence, auto slot) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    const QKeySequence find(Qt::CTRL | Qt::Key_F);
    const QKeySequence exportKey(Qt::CTRL | Qt::Key_E);
    const QKeySequence printKey(Qt::CTRL | Qt::Key_P);
    key(find, [this] {
        Esearch->setFocus();
        Esearch->selectAll();
    });
    key(exportKey, [this] {
        if (Bexport->isEnabled())
            BexportClick();
    });
    key(printKey, [this] {
        if (Bprint->isEnabled())
            BprintClick();
    });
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
    m_desk->openYear(SEyear->value());
}

void CentreWindow::SEyearChange()
{
    if (!m_desk->openYear(SEyear->value()))
        tell({Notice::Kind::Information,
              QStringLiteral("Изчакайте да завърши започнатото и изберете годината отново.")});
}

void CentreWindow::yearOpened()
{
    const QSignalBlocker blocker(SEyear);
    SEyear->setValue(m_desk->year().year());
    fillTree();
    showNotRead();
    showChosen();
}

void CentreWindow::fillTree()
{
    const QSignalBlocker blocker(TVData);
    TVData->clear();
    const CentreYear& year = m_desk->year();
    auto* yearNode = newNode(QString::number(year.year()), Node::Year);
    for (int u = 0; u < int(year.units().size()); ++u) {
        const CentreUnit& unit = year.units()[size_t(u)];
        auto* unitNode =
            newNode(QStringLiteral("%1 (%2)").arg(unit.label).arg(unit.count), Node::Unit, u);
        unitNode->setToolTip(0, unit.filePath);
        for (int m = 1; m <= 12; ++m)
            unitNode->addChild(newNode(MonthNames().at(m - 1), Node::UnitMonth, u, m));
        yearNode->addChild(unitNode);
    }
    TVData->addTopLevelItem(yearNode);
    TVData->addTopLevelItem(newNode(openFaultsNodeText(m_desk->openCount()), Node::OpenFaults));
    TVData->addTopLevelItem(newNode(statisticsNodeText(), Node::Statistics));
    yearNode->setExpanded(true);
    TVData->setCurrentItem(yearNode);
}

void CentreWindow::showNotRead()
{
    std::vector<QStringList> rows;
    for (const NotRead& file : m_desk->year().notRead())
        rows.push_back({file.filePath, file.reason});
    m_notReadTitle->setText(QStringLiteral("Непрочетени файлове: %1").arg(rows.size()));
    m_notRead->setRows(std::move(rows));
}

void CentreWindow::showBusy(CentreDesk::Busy busy)
{
    const bool idle = busy == CentreDesk::Busy::Idle;
    Bfetch->setEnabled(idle && m_desk->canFetch());
    const bool fetching = busy == CentreDesk::Busy::Fetching;
    Bstop->setVisible(fetching);
    Bstop->setEnabled(fetching);
    m_stopKey->setEnabled(fetching);
    m_searchEscape->setEnabled(!fetching);
    m_busyHint->setText(CentreDesk::busyHint(busy));
    m_busyHint->setVisible(!m_busyHint->text().isEmpty());
    Bexport->setEnabled(idle);
    Bprint->setEnabled(idle);
    Bpdf->setEnabled(idle);
    SEyear->setEnabled(idle);
}

void CentreWindow::tell(const Notice& notice)
{
    m_dialogs.message(Dialogs::Kind(int(notice.kind)), notice.text);
}

std::optional<CentreListing> CentreWindow::shownListing() const
{
    if (!Esearch->text().isEmpty())
        return CentreListing::search(Esearch->text());
    const QTreeWidgetItem* item = TVData->currentItem();
    const int unit = item ? item->data(0, UnitRole).toInt() : -1;
    const int month = item ? item->data(0, MonthRole).toInt() : 0;
    switch (nodeOf(item)) {
    case Node::Year:
        return CentreListing::year();
    case Node::Unit:
        return CentreListing::unitYear(unit);
    case Node::UnitMonth:
        return CentreListing::unitMonth(unit, month);
    case Node::OpenFaults:
        return CentreListing::openFaults();
    case Node::Statistics:
        return std::nullopt;
    }
    return std::nullopt;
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
    Label2->setText(listed.heading);
    m_grid->show(&m_desk->year(), std::move(listed));
    m_pages->setCurrentWidget(SGData);
    showBusy(m_desk->busy());
}

void CentreWindow::showStatistics()
{
    const FiguresTable table = m_desk->figuresTable();
    Label2->setText(table.heading);
    m_statistics->showFigures(table);
    m_pages->setCurrentWidget(m_statistics);
    showBusy(m_desk->busy());
}

void CentreWindow::TVDataChange()
{
    if (!Esearch->text().isEmpty()) {
        const QSignalBlocker blocker(Esearch);
        Esearch->clear();
    }
    showChosen();
}

void CentreWindow::EsearchChange()
{
    showChosen();
}

void CentreWindow::EsearchEscape()
{
    Esearch->clear();
}

CentreDesk::ExportOrder CentreWindow::listedOrder(const QString& fileName) const
{
    return {fileName, m_grid->heading(), m_grid->listedIndexes(), m_grid->listedUnits()};
}

void CentreWindow::BfetchClick()
{
    m_desk->startFetch();
}

void CentreWindow::BstopClick()
{
    m_desk->stopFetch();
}

void CentreWindow::BexportClick()
{
    const std::optional<QString> fileName =
        chooseFileToWrite(m_dialogs, ReportFileFilter, m_lastExportName, reportFileName);
    if (!fileName)
        return;
    if (!shownListing()) {
        m_desk->startStatisticsExport(*fileName);
        return;
    }
    m_desk->startExport(listedOrder(*fileName));
}

// On the statistics node the units' figures are printed, as the unit's window prints its own.
void CentreWindow::BprintClick()
{
    if (m_pages->currentWidget() == m_statistics)
        return printStatistics(m_dialogs, m_desk->figuresTable());
    ExportRows listed = collectExportRows(m_grid->listedIndexes(), m_desk->year().lines(),
                                          m_grid->listedUnits());
    if (!listed.status.ok) {
        m_dialogs.message(Dialogs::Kind::Error, QStringLiteral("Грешка при печата на данните."));
        return;
    }
    printReport(m_dialogs, reportContentOf(m_grid->heading(), std::move(listed)));
}

void CentreWindow::BpdfClick()
{
    const std::optional<QString> fileName =
        chooseFileToWrite(m_dialogs, PdfFileFilter, m_lastPdfName, pdfFileName);
    if (!fileName)
        return;
    if (m_pages->currentWidget() == m_statistics)
        return tell(pdfEndNotice(writeStatisticsPdf(*fileName, m_desk->figuresTable())));
    m_desk->startPdf(listedOrder(*fileName));
}
