// Opening a year, saving it, and what the work under way shows.
#include "gui/TForm1.h"

#include "common/Clock.h"
#include "gui/Dialogs.h"
#include "records/FaultYear.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

void TForm1::BopenClick()
{
    if (const std::optional<Notice> refused = m_work->openYear(SEyear->value())) {
        tell(*refused);
        return returnToHeldYear();
    }
    ButtonsEn();
    m_work->prepareEntryWords();
    TVDataRefresh();
    TVData->setFocus();
    TVData->expandAll();
    QTreeWidgetItem* yearNode = TVData->topLevelItem(0);
    const int month = Clock::today().month();
    if (yearNode && month >= 1 && month <= yearNode->childCount())
        TVData->setCurrentItem(yearNode->child(month - 1));
    showLastNodes();
}

// The tree shows fewer rows than it has nodes: it is scrolled so that its
// last nodes (the open faults, the handover, the figures) are in view, and
// the chosen month with them where there is room. The year's own node goes
// out of sight above, and in January the month too (the tree has a row too
// few for both): the heading names it, and Up and Down go on from it.
void TForm1::showLastNodes()
{
    if (QTreeWidgetItem* chosen = TVData->currentItem())
        TVData->scrollToItem(chosen);
    if (const int nodes = TVData->topLevelItemCount())
        TVData->scrollToItem(TVData->topLevelItem(nodes - 1));
}

// The year selector shows the year held again after a year failed to open.
void TForm1::returnToHeldYear()
{
    const int held = m_work->year().year();
    if (held != 0 && SEyear->value() != held) {
        const QSignalBlocker blocker(SEyear);
        SEyear->setValue(held);
    }
}

void TForm1::ButtonsEn()
{
    Bsave->setEnabled(m_work->busy() == Workbench::Busy::Idle);
    Bexport->setEnabled(true);
    Bprint->setEnabled(true);
    Bpdf->setEnabled(true);
    Badd->setEnabled(true);
    Bdel->setEnabled(true);
    LabelSearch->setEnabled(true);
    Esearch->setEnabled(true);
}

void TForm1::BsaveClick()
{
    const int row = currentRow().value_or(0);
    if (const std::optional<Refusal> refused = m_work->startSave()) {
        m_dialogs.tellRefusal(refused);
        return;
    }
    m_rowAtSave = row;
}

// The year file holds the sorted lines: the grid shows them in that order.
void TForm1::yearSaved()
{
    SGRefresh(GridRow::numbered(m_rowAtSave));
}

// Запази waits while a save or a delivery runs; the whole window while an
// export runs.
void TForm1::showBusy(Workbench::Busy busy)
{
    if (m_work->year().year() != 0)
        Bsave->setEnabled(busy == Workbench::Busy::Idle || busy == Workbench::Busy::Exporting ||
                          busy == Workbench::Busy::Printing);
    // A report or a PDF being written leaves the window to its gauge.
    setEnabled(busy != Workbench::Busy::Exporting && busy != Workbench::Busy::Printing);
}

void TForm1::tell(const Notice& notice)
{
    m_dialogs.tell(notice);
}
