#include "BenchWindow.h"

#include "browse/GridModel.h"
#include "records/FaultYear.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace bench {

std::optional<QString> SilentDialogs::saveFileName(const QString&, const QString&)
{
    if (m_saveName.isEmpty())
        return std::nullopt;
    return m_saveName;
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
}

void BenchWindow::typeInSearch(QChar character)
{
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

int BenchWindow::listedFaults() const
{
    return static_cast<const GridModel*>(m_grid->model())->filledRows();
}

qsizetype BenchWindow::heldFaults() const
{
    return m_year->lines().size();
}

void BenchWindow::settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace bench
