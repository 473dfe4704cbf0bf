// The main window: its creation, layout and wiring, its first showing and its closing.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "browse/YearListings.h"
#include "common/Clock.h"
#include "gui/BrowseShell.h"
#include "gui/CutTextTips.h"
#include "gui/DetailPanel.h"
#include "gui/Dialogs.h"
#include "gui/Icons.h"
#include "gui/OverdueMarks.h"
#include "gui/ProgressBox.h"
#include "gui/SettingsPanel.h"
#include "gui/StatisticsView.h"
#include "gui/WidgetFactory.h"
#include "gui/WindowKeys.h"
#include "gui/WordOffer.h"
#include "print/PdfJob.h"
#include "records/FaultYear.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// What the window frame takes of the height given to the whole window.
constexpr int FrameAllowance = 26;
constexpr int ClientWidth = 764;
// The widths add up to 711 of the grid's 738 pixels, which leaves 27 for the frame and the
// vertical scroll bar.
constexpr int GridColumnWidths[GridModel::ColumnCount] = {35, 98, 240, 98, 240, 0};

// The window's fixed layout, in pixels of its client area. The grid's height
// and the window's own height follow the screen; the labels placed by a point
// take the size of their text.
constexpr QPoint WindowPlace{4, 1};
constexpr QRect TVDataRect{12, 8, 189, 185};
constexpr QRect SEyearRect{220, 9, 61, 22};
constexpr QRect BopenRect{308, 11, 60, 20};
constexpr QRect BsaveRect{375, 11, 60, 20};
constexpr QRect BexportRect{445, 11, 60, 20};
constexpr QRect ImageSetRect{520, 4, 32, 32};
constexpr QRect BprintRect{568, 11, 60, 20};
constexpr QRect BpdfRect{635, 11, 60, 20};
constexpr QRect Label17Rect{312, 40, 270, 20};
constexpr QPoint GBsavePlace{210, 70};
constexpr QPoint LabelSearchPlace{215, 152};
constexpr QRect EsearchRect{268, 149, 250, 20};
constexpr QRect BundoRect{537, 149, 65, 20};
constexpr QRect BredoRect{609, 149, 65, 20};
constexpr QPoint Label2Place{215, 178};
constexpr QRect BaddRect{537, 176, 131, 20};
constexpr QRect BdelRect{681, 176, 60, 20};
constexpr QRect SGDataRect{7, 207, 738, 300};
constexpr QPoint PanelSetingsPlace{192, 200};
constexpr QPoint PanelDetailiPlace{128, 56};

// A click as a label or a picture takes it: the left button released over
// the widget that it was pressed on.
bool isLeftClickRelease(const QWidget& widget, const QEvent& event)
{
    // The type is checked before the cast, because event filters pass in events of every kind. The
    // widget that was pressed also gets the release when the pointer has left it, so the position
    // tells whether the click was given up.
    if (event.type() != QEvent::MouseButtonRelease)
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    return mouse.button() == Qt::LeftButton && widget.rect().contains(mouse.position().toPoint());
}

} // namespace

int windowHeightForScreen(int screenHeight)
{
    return screenHeight - 30;
}

// The 248 are the 207 pixels above the grid, the 26 of the frame and 15 left free below. A screen
// 768 high gives a window of 738 and a grid of 490, which ends at 697 in a client area of 712.
int gridHeightForScreen(int screenHeight)
{
    return windowHeightForScreen(screenHeight) - 248;
}

QString TForm1::title()
{
    return QStringLiteral("Програма за отчет на повредите на територията на Велдорин");
}

// The dialogs are kept by reference and used as late as the closing questions, so they must
// outlive the window.
TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QWidget(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // Where MS Sans Serif is missing, Liberation Sans keeps the captions within their places.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    setFont(font);
    setWindowIcon(quendarIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_work = new Workbench(this);
    m_work->setPdfJob(new PdfJob);
    createMainWidgets();
    wireEvents();
    installKeyPreview();
    installKeys();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    const int windowHeight = windowHeightForScreen(screenHeight);
    move(WindowPlace);
    setFixedSize(ClientWidth, windowHeight - FrameAllowance);
    SGData->resize(SGData->width(), gridHeightForScreen(screenHeight));
    m_statistics->setGeometry(SGData->geometry());
    GBsave->move(GBsavePlace);
    PanelSetings->move(PanelSetingsPlace);
    panel_Detaili->move(PanelDetailiPlace);

    {
        const QSignalBlocker blocker(SEyear);
        SEyear->setValue(std::clamp(Clock::today().year(), 1990, 2100));
    }
    setWindowTitle(title());
    const std::optional<Notice> notice = m_work->loadSettings();
    const SettingsValues loaded = m_work->settings(); // the panel's edits update the original
    PanelSetings->setValues(loaded);
    if (notice)
        tell(*notice);
}

void TForm1::createMainWidgets()
{
    Label2 = new HeadingLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(sizedFont(font(), 15, true));
    Label2->move(Label2Place);

    ImageSet = new QLabel(this);
    ImageSet->setObjectName(QStringLiteral("ImageSet"));
    ImageSet->setGeometry(ImageSetRect);
    ImageSet->setPixmap(settingsPicture());

    Label17 = new QLabel(QStringLiteral("Файлът с данни не е съхранен!"), this);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->setGeometry(Label17Rect);
    QFont markerFont = sizedFont(font(), 16, true);
    markerFont.setUnderline(true);
    Label17->setFont(markerFont);
    Label17->setStyleSheet(QStringLiteral("color: red;"));
    Label17->setCursor(Qt::PointingHandCursor);
    Label17->hide();

    TVData = new QTreeWidget(this);
    TVData->setObjectName(QStringLiteral("TVData"));
    TVData->setGeometry(TVDataRect);
    TVData->setHeaderHidden(true);
    TVData->setIndentation(19);
    TVData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVDataChangeDelay = new QTimer(this);
    TVDataChangeDelay->setObjectName(QStringLiteral("TVDataChangeDelay"));
    TVDataChangeDelay->setSingleShot(true);
    TVDataChangeDelay->setInterval(50);

    m_grid = new GridModel(&m_work->year().lines(), this);
    SGData = newTable(this, "SGData", m_grid);
    SGData->setItemDelegate(new OverdueMarks(SGData));
    SGData->setGeometry(SGDataRect);
    QHeaderView* heading = SGData->horizontalHeader();
    heading->setFixedHeight(GridRowHeight);
    heading->setSectionsMovable(false);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setMinimumSectionSize(0);
    heading->setStretchLastSection(false);
    heading->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < GridModel::ColumnCount; ++c)
        SGData->setColumnWidth(c, GridColumnWidths[c]);
    SGData->setColumnHidden(GridModel::IndexColumn, true);
    SGData->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGData->setSelectionMode(QAbstractItemView::SingleSelection);
    SGData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGData->setWordWrap(false);
    SGData->setTextElideMode(Qt::ElideRight);
    CutTextTips::install(SGData);
    tabLeavesGrid(SGData);
    m_statistics = new StatisticsView(this);
    m_statistics->setObjectName(QStringLiteral("StatisticsView"));
    m_statistics->hide();

    Badd = addButton(this, "Badd", QStringLiteral("Прибави нова повреда"), BaddRect);
    Badd->setEnabled(false);
    Bdel = addButton(this, "Bdel", QStringLiteral("Изтрий"), BdelRect);
    Bdel->setEnabled(false);
    // Undo and redo, in the free strip right of the search entry.
    Bundo = addButton(this, "Bundo", QStringLiteral("Отмени"), BundoRect);
    Bundo->setEnabled(false);
    Bundo->setToolTip(QStringLiteral("Отмени последната промяна (Ctrl+Z)"));
    Bredo = addButton(this, "Bredo", QStringLiteral("Повтори"), BredoRect);
    Bredo->setEnabled(false);
    Bredo->setToolTip(QStringLiteral("Повтори отменената промяна (Ctrl+Y, Ctrl+Shift+Z)"));

    // The search, in the free strip between the buttons and the heading.
    LabelSearch = new QLabel(QStringLiteral("Търсене"), this);
    LabelSearch->setObjectName(QStringLiteral("LabelSearch"));
    LabelSearch->move(LabelSearchPlace);
    LabelSearch->adjustSize();
    LabelSearch->setEnabled(false);
    Esearch = new QLineEdit(this);
    Esearch->setObjectName(QStringLiteral("Esearch"));
    Esearch->setGeometry(EsearchRect);
    Esearch->setEnabled(false);
    LabelSearch->setBuddy(Esearch);

    SEyear = new QSpinBox(this);
    SEyear->setObjectName(QStringLiteral("SEyear"));
    SEyear->setGeometry(SEyearRect);
    SEyear->setRange(1990, 2100);
    SEyear->setValue(1990);
    if (auto* edit = SEyear->findChild<QLineEdit*>())
        edit->setReadOnly(true);

    Bopen = addButton(this, "Bopen", QStringLiteral("Отвори"), BopenRect);
    PanelSetings = new SettingsPanel(this);
    Bsave = addButton(this, "Bsave", QStringLiteral("Запази"), BsaveRect);
    Bsave->setEnabled(false);
    Bexport = addButton(this, "Bexport", QStringLiteral("Експорт"), BexportRect);
    Bexport->setEnabled(false);
    // The printed report, in the free strip right of the settings picture.
    Bprint = addButton(this, "Bprint", QStringLiteral("Печат"), BprintRect);
    Bprint->setEnabled(false);
    Bpdf = addButton(this, "Bpdf", QStringLiteral("PDF"), BpdfRect);
    Bpdf->setEnabled(false);
    Badd->setToolTip(QStringLiteral("Прибави нова повреда (Insert, Ctrl+N)"));
    Bdel->setToolTip(QStringLiteral("Изтрий маркираната повреда (Delete)"));
    Bsave->setToolTip(QStringLiteral("Запази и предай данните в сървъра (Ctrl+S)"));
    Bexport->setToolTip(QStringLiteral("Експорт в Excel (Ctrl+E)"));
    Bprint->setToolTip(QStringLiteral("Печат на показаните повреди (Ctrl+P)"));
    Bpdf->setToolTip(QStringLiteral("Запис на показаните повреди в PDF файл"));
    GBsave = new ProgressBox(this);
    panel_Detaili = new DetailPanel(this);
    offerEarlierEntries();

    chainTabOrder({TVData, SGData, Badd, Bdel, SEyear, Bopen, Bsave, Bexport, Bprint, Bpdf, Esearch,
                   Bundo, Bredo});
}

// The description, the cause and the opposite side offer their earlier
// entries as they are typed; dates and times offer nothing.
void TForm1::offerEarlierEntries()
{
    const auto offer = [this](const char* name, OfferedWords EntryWords::*field) {
        auto* widget = panel_Detaili->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            return;
        m_wordOffers.push_back(new WordOffer(widget, [this, field](const QString& typed) {
            return offeredWords(m_work->entryWords().*field, typed);
        }));
    };
    offer("memo_in", &EntryWords::description);
    offer("memo_out", &EntryWords::cause);
    offer("ed_atc", &EntryWords::oppositeSide);
}

void TForm1::wireEvents()
{
    m_browse = new BrowseShell(TVData, Esearch, this);
    connect(SEyear, &QSpinBox::valueChanged, this, &TForm1::SEyearChange);
    connect(Bopen, &QPushButton::clicked, this, &TForm1::BopenClick);
    connect(Bsave, &QPushButton::clicked, this, &TForm1::BsaveClick);
    connect(TVData, &QTreeWidget::currentItemChanged, TVDataChangeDelay,
            qOverload<>(&QTimer::start));
    connect(TVDataChangeDelay, &QTimer::timeout, this, &TForm1::TVDataChange);
    // A node chosen in the tree, the current one clicked again included, ends a search.
    connect(m_browse, &BrowseShell::searchEnded, this, &TForm1::TVDataChosen);
    connect(Esearch, &QLineEdit::textChanged, this, &TForm1::EsearchChange);
    connect(Badd, &QPushButton::clicked, this, &TForm1::BaddClick);
    connect(Bdel, &QPushButton::clicked, this, &TForm1::BdelClick);
    connect(Bundo, &QPushButton::clicked, this, &TForm1::BundoClick);
    connect(Bredo, &QPushButton::clicked, this, &TForm1::BredoClick);
    connect(Bexport, &QPushButton::clicked, this, &TForm1::BexportClick);
    connect(Bprint, &QPushButton::clicked, this, &TForm1::BprintClick);
    connect(Bpdf, &QPushButton::clicked, this, &TForm1::BpdfClick);
    connect(panel_Detaili, &DetailPanel::saveClicked, this, &TForm1::btn_SaveClick);
    connect(panel_Detaili, &DetailPanel::closeClicked, this, &TForm1::btn_closeClick);
    connect(PanelSetings, &SettingsPanel::saveClicked, this, &TForm1::BsetSaveClick);
    connect(PanelSetings, &SettingsPanel::closeClicked, this, &TForm1::BsetCancelClick);
    // The panel's controls are the settings in force.
    connect(PanelSetings, &SettingsPanel::valuesEdited, m_work, &Workbench::setSettings);

    // The unsaved-data marker and the locked year selector show the year's flag.
    FaultYear& year = m_work->year();
    connect(&year, &FaultYear::unsavedChanged, this, [this](bool unsaved) {
        Label17->setVisible(unsaved);
        SEyear->setEnabled(!unsaved);
    });
    // The grid's rows name faults by their place in the list: a new list
    // leaves none of them standing until the grid is loaded again.
    connect(&year, &FaultYear::linesReplaced, this, &TForm1::clearGrid);
    connect(&year, &FaultYear::historyChanged, this, &TForm1::showHistory);
    connect(&m_work->listings(), &YearListings::openCountChanged, this, &TForm1::showOverdue);
    connect(m_work, &Workbench::minutePassed, this, &TForm1::showOverdue);

    // The progress box has one owner: the work under way.
    const Announcer* announcer = &m_work->announcer();
    connect(announcer, &Announcer::progressBegan, GBsave, &ProgressBox::begin);
    connect(announcer, &Announcer::progressValue, GBsave, &ProgressBox::setValue);
    connect(announcer, &Announcer::progressText, GBsave, &ProgressBox::setText);
    connect(announcer, &Announcer::progressEnded, GBsave, &ProgressBox::end);
    connect(announcer, &Announcer::told, this, &TForm1::tell);
    connect(m_work, &Workbench::busyChanged, this, &TForm1::showBusy);
    connect(m_work, &Workbench::yearSaved, this, &TForm1::yearSaved);

    Label17->installEventFilter(this);
    ImageSet->installEventFilter(this);
    Esearch->installEventFilter(this);
    // Mouse events land on the viewports of the grid and of its heading.
    SGData->viewport()->installEventFilter(this);
    SGData->horizontalHeader()->viewport()->installEventFilter(this);
}

// Returns true for the clicks on the two labels and for Escape in the search, which ends those
// events here. Mouse events of the grid are acted on and still passed on, so the view goes on
// selecting rows itself.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label17 && isLeftClickRelease(*Label17, *event)) {
        BsaveClick();
        return true;
    }
    if (watched == ImageSet && isLeftClickRelease(*ImageSet, *event)) {
        ImageSetClick();
        return true;
    }
    if (watched == Esearch && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EsearchEscape();
        return true;
    }
    QWidget* heading = SGData->horizontalHeader()->viewport();
    // A release on the rows is never on the heading; one that began on the
    // heading comes to the heading, wherever it ends.
    if (watched == heading && event->type() == QEvent::MouseButtonRelease) {
        // Every button is reported, not just the left one; SGDataMouseUp gets the button and the
        // position within the heading.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        SGDataMouseUp(mouse->button(), pos.x(), pos.y());
    }
    // Double clicks on the heading count as well as those on the rows.
    const bool onGrid = watched == SGData->viewport() || watched == heading;
    if (onGrid && event->type() == QEvent::MouseButtonDblClick)
        SGDataDblClick();
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    // Show events can come again after the window was hidden; m_shownOnce keeps them from opening
    // the year a second time.
    QWidget::showEvent(event);
    if (!m_shownOnce)
        FormShow();
}

void TForm1::FormShow()
{
    // Set before opening, so that a show event or a change of year that arrives while BopenClick
    // runs is not taken for one before the first showing.
    m_shownOnce = true;
    BopenClick();
}

void TForm1::SEyearChange()
{
    // Until the first showing a change of value only prepares the selector; from then on it opens
    // the chosen year.
    if (m_shownOnce)
        BopenClick();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Settles what stands in the way of closing, one question at a time, and closes the Workbench only
// when nothing is left. Each refusal returns before that call, so a window that stays open keeps a
// working Workbench.
bool TForm1::FormClose()
{
    // Stays empty when the detail panel is not showing, which tells closing() that there is no
    // typed entry to ask about.
    std::optional<FaultEntry> typed;
    if (panel_Detaili->isVisible())
        typed = panel_Detaili->entry();
    switch (m_work->closing(typed)) {
    case Workbench::Closing::Wait:
        return false;
    case Workbench::Closing::AskTypedEntry:
        if (!settleTypedEntry())
            return false;
        // After a successful settling the panel is hidden, so the second pass carries no typed
        // entry. It is needed because an entry just stored may itself have left the year unsaved.
        return FormClose(); // the year's question follows
    case Workbench::Closing::AskUnsaved: {
        const Dialogs::Answer answer = m_dialogs.question(
            QStringLiteral("Данните не се съхранени локално и в сървъра.\r\nЗа да го направите, "
                           "натиснете \"Yes\"."));
        if (answer == Dialogs::Answer::Yes) {
            // Yes starts the save and refuses this close, so the window is still there to show how
            // the save goes.
            BsaveClick();
            return false;
        }
        // A box closed without an answer keeps the window and the changes.
        if (answer != Dialogs::Answer::No)
            return false;
        // No goes on to close, and the unsaved changes are given up.
        break;
    }
    case Workbench::Closing::Allowed:
        break;
    }
    m_work->close();
    return true;
}

// Asks about the entry typed into the detail panel and not yet stored: Yes
// stores it, No drops it. False keeps the window: the box was closed without
// an answer, or the entry could not be stored.
bool TForm1::settleTypedEntry()
{
    const Dialogs::Answer answer = m_dialogs.question(
        QStringLiteral("Повредата в панела не е запазена.\r\nЗа да я запазите, натиснете "
                       "\"Yes\"."));
    if (answer == Dialogs::Answer::Yes) {
        btn_SaveClick();
        // A panel still open after the save means that the entry was not stored, and the close is
        // refused so that it can be corrected.
        return panel_Detaili->isHidden();
    }
    if (answer != Dialogs::Answer::No)
        return false;
    // Hiding the panel is what drops the entry: FormClose reads it only while the panel is
    // visible.
    panel_Detaili->hide();
    return true;
}
