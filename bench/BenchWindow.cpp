/*
 * Drives the program's main window from code and measures how it responds. BenchWindow finds
 * widgets by object name, clicks them or sends them events, then turns the event loop or repaints,
 * so that the work caused by a step is done before the method returns and falls inside the
 * caller's timing. SilentDialogs answers the window's questions without a user, and StallMeter,
 * sharing one monotonic clock, records how long the event loop stood still.
 */
#include "BenchWindow.h"

#include "browse/GridModel.h"
#include "records/FaultYear.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace bench {

namespace {

qint64 monotonicNs()
{
    // Started by the first call and shared afterwards, so readings taken anywhere in this file can
    // be subtracted from each other.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

} // namespace

std::optional<QString> SilentDialogs::saveFileName(const QString&, const QString&)
{
    // An empty name plays the part of a user who cancels the save dialog.
    if (m_saveName.isEmpty())
        return std::nullopt;
    return m_saveName;
}

void SilentDialogs::printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    QElapsedTimer clock;
    clock.start();
    QPrintPreviewDialog preview(&printer);
    // Capturing paint by reference is enough: the preview is local and is destroyed before this
    // call returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    // The preview paints its pages when it is first shown.
    preview.show();
    QApplication::processEvents();
    lastPreviewSeconds = clock.nsecsElapsed() / 1e9;
    preview.close();
}

StallMeter::StallMeter() : m_timer(new QTimer), m_lastTickNs(monotonicNs())
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(1);
    // The lambda holds this, so the destructor deletes the timer, which ends the connection too.
    // The first gap counts from construction, not from the first tick.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        const qint64 now = monotonicNs();
        m_longestNs = std::max(m_longestNs, now - m_lastTickNs);
        m_lastTickNs = now;
    });
    m_timer->start();
}

StallMeter::~StallMeter()
{
    delete m_timer;
}

double StallMeter::longestSeconds() const
{
    // A blocked loop delivers no tick, so the gap still open is compared too. With ticks 1 ms
    // apart and then 30 ms of blocking work, this gives about 0.03 before the loop turns again.
    return std::max(m_longestNs, monotonicNs() - m_lastTickNs) / 1e9;
}

BenchWindow::BenchWindow(Dialogs& dialogs) : m_form(dialogs)
{
    m_grid = m_form.findChild<QTableView*>(QStringLiteral("SGData"));
    m_year = m_form.findChild<FaultYear*>(QStringLiteral("Records"));
    m_search = m_form.findChild<QLineEdit*>(QStringLiteral("Esearch"));
    // The tree reports a change 50 ms after it: a benchmark waits for none.
    m_form.findChild<QTimer*>(QStringLiteral("TVDataChangeDelay"))->setInterval(0);
    m_form.show();
    settle();
}

void BenchWindow::clickOpen()
{
    m_form.findChild<QPushButton*>(QStringLiteral("Bopen"))->click();
    settle();
}

void BenchWindow::listYearNode()
{
    auto* tree = m_form.findChild<QTreeWidget*>(QStringLiteral("TVData"));
    tree->setCurrentItem(tree->topLevelItem(0));
    settle();
}

void BenchWindow::releaseOnHeading(int column)
{
    const QHeaderView& heading = *m_grid->horizontalHeader();
    // The middle of the section, away from its edges: one starting at 120 and 80 wide is hit at
    // 160.
    const QPointF at(heading.sectionViewportPosition(column) + heading.sectionSize(column) / 2,
                     heading.height() / 2);
    QWidget* viewport = heading.viewport();
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    m_grid->viewport()->repaint();
}

void BenchWindow::clickExport()
{
    m_form.findChild<QPushButton*>(QStringLiteral("Bexport"))->click();
    // The report is written on a worker thread; the window is enabled at its end.
    while (!m_form.isEnabled())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BenchWindow::clickSave()
{
    // The wait watches this button, whereas clickExport watches the whole window.
    // WaitForMoreEvents lets the thread sleep between events instead of spinning.
    auto* save = m_form.findChild<QPushButton*>(QStringLiteral("Bsave"));
    save->click();
    while (!save->isEnabled())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BenchWindow::typeInSearch(QChar character)
{
    // The entry inserts the event's text, so the key code can stay unknown for any letter,
    // Cyrillic included.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(m_search, &press);
    m_grid->viewport()->repaint();
}

void BenchWindow::escapeSearch()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_search, &press);
    m_grid->viewport()->repaint();
}

void BenchWindow::listOpenFaultsNode()
{
    auto* tree = m_form.findChild<QTreeWidget*>(QStringLiteral("TVData"));
    tree->setCurrentItem(tree->topLevelItem(1));
    settle();
}

void BenchWindow::showStatisticsNode()
{
    auto* tree = m_form.findChild<QTreeWidget*>(QStringLiteral("TVData"));
    tree->setCurrentItem(tree->topLevelItem(2));
    settle();
    m_form.findChild<QWidget*>(QStringLiteral("StatisticsView"))->repaint();
}

int BenchWindow::listedFaults() const
{
    // The cast is unchecked, so the grid's model must be a GridModel.
    return static_cast<const GridModel*>(m_grid->model())->filledRows();
}

qsizetype BenchWindow::heldFaults() const
{
    return m_year->lines().size();
}

void BenchWindow::settle()
{
    // The first pass runs the tree's zero-interval timer, the second what that timer's handler
    // posted.
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace bench
