/*
 * Builds the main window at fixed pixel positions, routes its events to handlers and guards its
 * closing. Creation runs in a set order: start switches first, then widgets, the contents of the
 * two panels, wiring, and last the geometry that follows the screen. Tag divides creation from
 * use: the first showing sets it to 1 and opens the year, and from then on a change of year
 * reopens. Whether changes are unsaved is held in the visibility of Label17, which the close guard
 * reads. The grid model works on Records by pointer, so both share one list.
 */
#include "app/TForm1.h"

#include "app/Icons.h"
#include "browse/GridModel.h"
#include "records/YearFile.h"
#include "utils/Clock.h"
#include "utils/Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// What the window frame takes of the height given to the whole window.
constexpr int FrameAllowance = 26;
constexpr int ClientWidth = 764;
// Used for the rows and for the heading alike, so the heading is as tall as one row.
constexpr int GridRowHeight = 18;
// In the order of the model's columns. The widths add up to 711 of the grid's 738 pixels, which
// leaves 27 for the frame and a scroll bar.
constexpr int GridColumnWidths[GridModel::ColumnCount] = {35, 98, 240, 98, 240, 0};

// Works on a copy, so the base font keeps its size while its family list, with the fallback,
// carries over.
QFont sizedFont(const QFont& base, int pixelSize, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The parent owns the button. The name is read as Latin-1, so it must hold no other characters.
QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QRect rect)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

// The panel starts hidden and paints its own background, because it lies over other widgets that
// would otherwise show through.
QFrame* addPanel(QWidget* parent, const char* name, QRect rect)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    panel->setGeometry(rect);
    panel->hide();
    return panel;
}

} // namespace

// A screen height of 768 gives 738 for the whole window; FormCreate then takes FrameAllowance off,
// which leaves 712 for the client area.
int windowHeightForScreen(int screenHeight)
{
    return screenHeight - 30;
}

// A screen height of 768 gives 738 - 248 = 490. With the grid's top at 207 it ends at 697, 15
// pixels above the bottom of the client area (712). That margin is the same for every screen
// height, so the 248, the 30, FrameAllowance and the grid's top have to change together.
int gridHeightForScreen(int screenHeight)
{
    return windowHeightForScreen(screenHeight) - 248;
}

QString TForm1::title()
{
    return QStringLiteral("Програма за отчет на повредите на територията на Велдорин");
}

// The dialogs are held by reference and must outlive the window.
TForm1::TForm1(Dialogs& dialogs, const QStringList& arguments, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    FormCreate(arguments);
}

// Qt deletes the child widgets and the grid model in the base destructor, after Records is already
// gone, so nothing that runs there may read the records.
TForm1::~TForm1() = default;

void TForm1::FormCreate(const QStringList& arguments)
{
    // Steps 1 and 2 (cleanup switch, hand-off to a running instance) end the
    // program before anything else is made.
    if (handleStartSwitches(arguments)) {
        // The widget pointers stay null from here on, so the caller has to ask endsWithoutWindow()
        // before it shows the window.
        m_endsWithoutWindow = true;
        return;
    }

    Dragging = false;
    QFont font(QStringLiteral("MS Sans Serif"));
    // Where MS Sans Serif is missing, Liberation Sans keeps the captions within their places.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    // Set before any child is made: sizedFont() derives the larger captions from font(), and they
    // would miss the family list and its fallback otherwise.
    setFont(font);
    setWindowIcon(quendarIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // The order matters: the first call makes the two empty panels, the next two fill them, and
    // wireEvents() connects buttons from all three.
    createMainWidgets();
    createDetailPanel();
    createSettingsPanel();
    wireEvents();

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window is laid out as for a height of 768.
    const int screenHeight = screen ? screen->geometry().height() : 768;
    const int windowHeight = windowHeightForScreen(screenHeight);
    move(4, 1);
    setFixedSize(ClientWidth, windowHeight - FrameAllowance);
    // The height of 300 given at creation is a placeholder that ends here; the width stays 738.
    SGData->resize(SGData->width(), gridHeightForScreen(screenHeight));
    GBsave->move(210, 70);
    PanelSetings->move(192, 200);
    panel_Detaili->move(128, 56);

    Records.clear();
    {
        // Keeps the new value from reaching SEyearChange(). The clamp repeats the range of the
        // spin box, so a clock outside it, say 1980, shows 1990.
        const QSignalBlocker blocker(SEyear);
        SEyear->setValue(std::clamp(Clock::today().year(), 1990, 2100));
    }
    setWindowTitle(title());
    // Grid headings come from the grid model.
    Label15->setText(QStringLiteral("Отсрещна страна.\r\nИме на техник,\r\nтелефон и т.н."));
    // No layout manages the label, so it must be resized to its three lines or the text would be
    // cut off.
    Label15->adjustSize();
    createDelivery(); // libzip needs no engine loaded: only the FTP client is made here
    loadSettings();
}

// Siblings made later lie above earlier ones until something raises them, so the order of creation
// is also the stacking order. Moving a block here can put a panel under a button.
void TForm1::createMainWidgets()
{
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(sizedFont(font(), 15, true));
    Label2->move(215, 178);

    ImageSet = new QLabel(this);
    ImageSet->setObjectName(QStringLiteral("ImageSet"));
    ImageSet->setGeometry(520, 4, 32, 32);
    ImageSet->setPixmap(settingsPicture());

    Label17 = new QLabel(QStringLiteral("Файлът с данни не е съхранен!"), this);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->setGeometry(312, 40, 270, 20);
    QFont markerFont = sizedFont(font(), 16, true);
    markerFont.setUnderline(true);
    Label17->setFont(markerFont);
    Label17->setStyleSheet(QStringLiteral("color: red;"));
    Label17->setCursor(Qt::PointingHandCursor);
    // Hidden means nothing is unsaved, so the window starts in the saved state.
    Label17->hide();

    TVData = new QTreeWidget(this);
    TVData->setObjectName(QStringLiteral("TVData"));
    TVData->setGeometry(12, 8, 189, 185);
    TVData->setHeaderHidden(true);
    TVData->setIndentation(19);
    TVData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each change of the current node restarts this single shot, so running through the months
    // with the arrow keys loads the grid once, 50 ms after the last step, and not for every month
    // passed.
    TVDataChangeDelay = new QTimer(this);
    TVDataChangeDelay->setObjectName(QStringLiteral("TVDataChangeDelay"));
    TVDataChangeDelay->setSingleShot(true);
    TVDataChangeDelay->setInterval(50);

    m_grid = new GridModel(&Records, this);
    SGData = new QTableView(this);
    SGData->setObjectName(QStringLiteral("SGData"));
    SGData->setModel(m_grid);
    SGData->setGeometry(7, 207, 738, 300);
    SGData->verticalHeader()->hide();
    SGData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGData->verticalHeader()->setMinimumSectionSize(GridRowHeight);
    SGData->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    QHeaderView* heading = SGData->horizontalHeader();
    heading->setFixedHeight(GridRowHeight);
    heading->setSectionsMovable(false);
    // The heading emits no click signal this way; its mouse releases are picked up in
    // eventFilter() and handed to SGDataMouseUp().
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    // Allows the width of 0 in GridColumnWidths, which a larger minimum would not.
    heading->setMinimumSectionSize(0);
    heading->setStretchLastSection(false);
    heading->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < GridModel::ColumnCount; ++c)
        SGData->setColumnWidth(c, GridColumnWidths[c]);
    // Hidden from the user, while the column stays in the model and keeps its place in the
    // numbering.
    SGData->setColumnHidden(GridModel::IndexColumn, true);
    SGData->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGData->setSelectionMode(QAbstractItemView::SingleSelection);
    SGData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGData->setWordWrap(false);
    SGData->setTextElideMode(Qt::ElideRight);

    Badd = addButton(this, "Badd", QStringLiteral("Прибави нова повреда"), {537, 176, 131, 20});
    Badd->setEnabled(false);
    Bdel = addButton(this, "Bdel", QStringLiteral("Изтрий"), {681, 176, 60, 20});
    Bdel->setEnabled(false);

    SEyear = new QSpinBox(this);
    SEyear->setObjectName(QStringLiteral("SEyear"));
    SEyear->setGeometry(220, 9, 61, 22);
    SEyear->setRange(1990, 2100);
    SEyear->setValue(1990);
    // With the text read-only the year changes by stepping, so a half-typed year cannot reach
    // SEyearChange().
    if (auto* edit = SEyear->findChild<QLineEdit*>())
        edit->setReadOnly(true);

    Bopen = addButton(this, "Bopen", QStringLiteral("Отвори"), {308, 11, 60, 20});
    PanelSetings = addPanel(this, "PanelSetings", {120, 232, 449, 161});
    Bsave = addButton(this, "Bsave", QStringLiteral("Запази"), {375, 11, 60, 20});
    Bsave->setEnabled(false);
    Bexport = addButton(this, "Bexport", QStringLiteral("Експорт"), {445, 11, 60, 20});
    Bexport->setEnabled(false);

    GBsave = new QGroupBox(this);
    GBsave->setObjectName(QStringLiteral("GBsave"));
    GBsave->setGeometry(210, 72, 542, 44);
    GBsave->setFlat(true);
    GBsave->hide();
    Gauge1 = new QProgressBar(GBsave);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(15, 18, 100, 15);
    // The range is provisional: a delivery sets the maximum to the size of its archive in bytes.
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(true);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Label1 = new QLabel(GBsave);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(144, 16);
    Label1->resize(390, 18);
    Label1->setFont(sizedFont(font(), 13, true));

    panel_Detaili = addPanel(this, "panel_Detaili", {320, 288, 489, 377});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is not started here; startTransfer() starts it and finishTransfer() stops it, and
    // in between it polls the upload ten times a second.
    Timer1->setInterval(100);

    // Each call links one pair, so the chain holds only if every pair begins with the widget that
    // ended the one before.
    setTabOrder(TVData, SGData);
    setTabOrder(SGData, Badd);
    setTabOrder(Badd, Bdel);
    setTabOrder(Bdel, SEyear);
    setTabOrder(SEyear, Bopen);
    setTabOrder(Bopen, Bsave);
    setTabOrder(Bsave, Bexport);
}

// Copies the builder's pointers into members so that the handlers can reach the widgets. A widget
// added to the builder's struct needs its line here too, or its member stays null.
void TForm1::createDetailPanel()
{
    const DetailPanelWidgets w = buildDetailPanel(panel_Detaili);
    gb_in = w.gb_in;
    gb_out = w.gb_out;
    ed_inDate = w.ed_inDate;
    ed_inHM = w.ed_inHM;
    memo_in = w.memo_in;
    ed_outDate = w.ed_outDate;
    ed_outHM = w.ed_outHM;
    memo_out = w.memo_out;
    ed_atc = w.ed_atc;
    Label15 = w.Label15;
    Label16 = w.Label16;
    memo_note = w.memo_note;
    btn_save = w.btn_save;
    btn_close = w.btn_close;
}

// Does the same for the settings panel; it must run before wireEvents(), which connects BsetSave
// and BsetCancel.
void TForm1::createSettingsPanel()
{
    const SettingsPanelWidgets w = buildSettingsPanel(PanelSetings);
    GBftp = w.GBftp;
    EftpHost = w.EftpHost;
    EftpUser = w.EftpUser;
    EftpPass = w.EftpPass;
    EftpDir = w.EftpDir;
    ChBftpPassMode = w.ChBftpPassMode;
    EfileSuffix = w.EfileSuffix;
    Esection = w.Esection;
    BsetSave = w.BsetSave;
    BsetCancel = w.BsetCancel;
}

// Needs every widget to exist already. The lambdas drop the signals' arguments, such as the
// checked flag, so handlers can also be called directly from code.
void TForm1::wireEvents()
{
    connect(SEyear, &QSpinBox::valueChanged, this, [this] { SEyearChange(); });
    connect(Bopen, &QPushButton::clicked, this, [this] { BopenClick(); });
    connect(Bsave, &QPushButton::clicked, this, [this] { BsaveClick(); });
    // QTimer::start is overloaded; this picks the one without an argument, which keeps the
    // interval of 50 ms.
    connect(TVData, &QTreeWidget::currentItemChanged, TVDataChangeDelay,
            qOverload<>(&QTimer::start));
    connect(TVDataChangeDelay, &QTimer::timeout, this, [this] { TVDataChange(); });
    connect(Badd, &QPushButton::clicked, this, [this] { BaddClick(); });
    connect(Bdel, &QPushButton::clicked, this, [this] { BdelClick(); });
    connect(btn_save, &QPushButton::clicked, this, [this] { btn_SaveClick(); });
    connect(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    connect(BsetSave, &QPushButton::clicked, this, [this] { BsetSaveClick(); });
    connect(BsetCancel, &QPushButton::clicked, this, [this] { BsetCancelClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Bexport, &QPushButton::clicked, this, [this] { BexportClick(); });

    // Labels and frames have no click or drag signals, so their raw mouse events are taken in
    // eventFilter().
    Label17->installEventFilter(this);
    ImageSet->installEventFilter(this);
    PanelSetings->installEventFilter(this);
    panel_Detaili->installEventFilter(this);
    // Mouse events land on the viewports of the grid and of its heading.
    SGData->viewport()->installEventFilter(this);
    SGData->horizontalHeader()->viewport()->installEventFilter(this);
}

namespace {

// A click as a label or a picture takes it: the left button released over
// the widget that it was pressed on.
bool isLeftClickRelease(const QWidget& widget, const QEvent& event)
{
    if (event.type() != QEvent::MouseButtonRelease)
        return false;
    // The cast is valid because of the type test above. A release at x = 280 over Label17, which
    // is 270 wide, is no click although the press began on it.
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    return mouse.button() == Qt::LeftButton && widget.rect().contains(mouse.position().toPoint());
}

} // namespace

// Returning true swallows the event. Clicks on the two labels are used up here, the panels' drag
// handlers decide for themselves, and grid events go on to the view, which still needs them for
// selection.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Label17 && isLeftClickRelease(*Label17, *event)) {
        BsaveClick();
        return true;
    }
    if (watched == ImageSet && isLeftClickRelease(*ImageSet, *event)) {
        ImageSetClick();
        return true;
    }
    // Mouse events that a child ignores travel up to its panel and arrive here too, which is why
    // ControlMouseDown() looks for a child at the point.
    if (watched == PanelSetings || watched == panel_Detaili) {
        auto* panel = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonPress)
            return ControlMouseDown(panel, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (type == QEvent::MouseMove)
            return ControlMouseMove(panel, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (type == QEvent::MouseButtonRelease)
            return ControlMouseUp(panel);
    }
    // A release on the rows is never on the heading; one that began on the
    // heading comes to the heading, wherever it ends.
    if (watched == SGData->horizontalHeader()->viewport() && type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        SGDataMouseUp(mouse->button(), pos.x(), pos.y());
    }
    // A double click on the heading counts as one on the grid.
    const bool onGrid =
        watched == SGData->viewport() || watched == SGData->horizontalHeader()->viewport();
    if (onGrid && type == QEvent::MouseButtonDblClick)
        SGDataDblClick();
    return QWidget::eventFilter(watched, event);
}

// Begins a drag when the press hits the bare panel; over a child it returns false and the event
// takes its usual course. The grab keeps the moves coming to this panel even when the pointer runs
// ahead of it.
bool TForm1::ControlMouseDown(QWidget* panel, QPoint pos)
{
    if (panel->childAt(pos))
        return false;
    DragStartX = pos.x();
    DragStartY = pos.y();
    Dragging = true;
    panel->grabMouse();
    return true;
}

bool TForm1::ControlMouseMove(QWidget* panel, QPoint pos)
{
    if (!Dragging)
        return false;
    // Positions are relative to the panel. Pressed at (10, 10) and moved to (13, 15), a panel at
    // (192, 200) goes to (195, 205); the pointer is then over (10, 10) of the panel again, so the
    // start point needs no update.
    panel->move(panel->x() + pos.x() - DragStartX, panel->y() + pos.y() - DragStartY);
    return true;
}

bool TForm1::ControlMouseUp(QWidget* panel)
{
    if (!Dragging)
        return false;
    Dragging = false;
    // Pairs with the grab in ControlMouseDown(); without it the other widgets would get no mouse
    // events.
    panel->releaseMouse();
    return true;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once; Tag lets the first showing alone open the year.
    if (Tag == 0)
        FormShow();
}

void TForm1::FormShow()
{
    Tag = 1;
    BopenClick();
}

void TForm1::SEyearChange()
{
    // Changes made while the window is being created must not open a file.
    if (Tag == 1)
        BopenClick();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Refuses during a transfer, then asks about unsaved changes, and clears the records last, so that
// every refusal leaves them whole.
bool TForm1::FormClose()
{
    // Covers the upload itself. While the connection is still being set up the window may close,
    // and abortDelivery() ends those steps.
    if (transferRunning())
        return false;
    if (isUnsaved()) {
        const Dialogs::Answer answer = m_dialogs.question(
            QStringLiteral("Данните не се съхранени локално и в сървъра.\r\nЗа да го направите, "
                           "натиснете \"Yes\"."));
        if (answer == Dialogs::Answer::Yes) {
            BsaveClick();
            // The window stays open even after Yes, because the delivery goes on through later
            // events; the user closes again once it has ended.
            return false;
        }
        // A box closed without an answer keeps the window and the changes.
        if (answer != Dialogs::Answer::No)
            return false;
    }
    Records.clear();
    abortDelivery();
    return true;
}

void TForm1::ButtonsEn()
{
    Bsave->setEnabled(true);
    Bexport->setEnabled(true);
    Badd->setEnabled(true);
    Bdel->setEnabled(true);
}

bool TForm1::isUnsaved() const
{
    // Tests the label's own hidden flag. isVisible() would also be false while the window itself
    // is not shown, and the unsaved state would be lost.
    return !Label17->isHidden();
}

void TForm1::setUnsaved(bool unsaved)
{
    Label17->setVisible(unsaved);
    // The year is locked while changes are unsaved, since stepping it would call BopenClick().
    SEyear->setEnabled(!unsaved);
}

void TForm1::reportFileError(const QString& text)
{
    m_dialogs.message(Dialogs::Kind::Error, text);
}

int TForm1::currentGridRow() const
{
    const QModelIndex index = SGData->currentIndex();
    // Qt counts rows from 0 and this window from 1, which leaves 0 free to mean no row.
    return index.isValid() ? index.row() + 1 : 0;
}

void TForm1::setCurrentGridRow(int row)
{
    // RowCount() counts one row more than can be selected: a count of 5 admits rows 1 to 4. Other
    // values leave the selection as it is.
    if (row < 1 || row >= m_grid->RowCount())
        return;
    const QModelIndex index = m_grid->index(row - 1, GridModel::ReportedColumn);
    SGData->setCurrentIndex(index);
    SGData->selectRow(row - 1);
    SGData->scrollTo(index);
}
