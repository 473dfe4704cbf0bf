// The fault detail panel: adding, changing and deleting faults.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "common/MonthNames.h"
#include "edit/FaultEntry.h"
#include "gui/DetailPanel.h"
#include "gui/Dialogs.h"
#include "records/FaultYear.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

void TForm1::BaddClick()
{
    FaultEntry entry;
    entry.inDate = reportedDatePrefill(chosenMonth(), m_work->year().year());
    panel_Detaili->setEntry(entry);
    m_work->year().editNew();
    m_work->prepareEntryWords();
    panel_Detaili->open(DetailPanel::Caret::AtStart);
    m_work->editingStarted(panel_Detaili->entry());
}

void TForm1::SGDataDblClick()
{
    const std::optional<int> row = currentRow();
    const std::optional<int> index = row ? m_grid->recordIndexAt(*row) : std::nullopt;
    FaultYear& year = m_work->year();
    if (!index || !year.editExisting(*index))
        return;
    m_rowToReselect = GridRow::numbered(*row);
    m_work->prepareEntryWords();
    panel_Detaili->setEntry(entryFromRecordLine(year.lines().at(*index)));
    panel_Detaili->open(DetailPanel::Caret::AllSelected);
    m_work->editingStarted(panel_Detaili->entry());
}

void TForm1::btn_SaveClick()
{
    if (panel_Detaili->isHidden())
        return;
    FaultYear& year = m_work->year();
    const RecordLineResult built =
        checkedRecordLine(panel_Detaili->entry(), QString::number(year.year()));
    if (!built.ok()) {
        m_dialogs.message(Dialogs::Kind::Plain, built.message);
        return;
    }
    switch (year.storeEdited(built.line)) {
    case FaultYear::StoreOutcome::Added:
        m_rowToReselect = GridRow::lastFilled();
        break;
    case FaultYear::StoreOutcome::Replaced:
        break;
    case FaultYear::StoreOutcome::Gone:
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Повредата, която променяте, вече я няма в данните за "
                                         "годината: изтрита е или е отворена друга година.\r\n"
                                         "Промените не могат да бъдат запазени."));
        return;
    }
    panel_Detaili->hide();
    SGRefresh(m_rowToReselect);
    // A sort since the fault was opened has moved it away from the row it was
    // opened from; the reload shows the list's order again.
    if (const std::optional<int> index = year.editedIndex()) {
        if (const std::optional<int> row = m_grid->rowOfRecord(*index))
            setCurrentRow(*row);
    }
    focusList();
}

void TForm1::btn_closeClick()
{
    panel_Detaili->hide();
    focusList();
}

void TForm1::panel_DetailiEscape()
{
    if (!m_work->entryTyped(panel_Detaili->entry()))
        return btn_closeClick();
    if (settleTypedEntry() && panel_Detaili->isHidden())
        focusList();
}

void TForm1::BdelClick()
{
    const std::optional<int> row = currentRow();
    const std::optional<int> index = row ? m_grid->recordIndexAt(*row) : std::nullopt;
    FaultYear& year = m_work->year();
    if (!index || *index < 0 || *index >= year.lines().size())
        return;
    const QByteArray line = year.lines().at(*index);
    const Dialogs::Answer answer = m_dialogs.question(
        QStringLiteral("Данните за маркираната повреда ще бъдат изтрити.\r\nАко сте съгласни "
                       "това да стане, натиснете \"Yes\"."));
    if (answer != Dialogs::Answer::Yes)
        return;
    // The list or the grid may have changed while the question was open.
    const bool sameRow = currentRow() == row && m_grid->recordIndexAt(*row) == index;
    if (!sameRow || !year.remove(*index, line)) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Списъкът с повреди се промени, докато въпросът беше "
                                         "отворен. Нищо не е изтрито; опитайте отново."));
        return;
    }
    SGRefresh(GridRow::numbered(*row - 1));
}

void TForm1::BundoClick()
{
    showStepDone(m_work->year().undo());
}

void TForm1::BredoClick()
{
    showStepDone(m_work->year().redo());
}

// The grid shows the list as the step left it, with the step's fault
// current where it is still listed.
void TForm1::showStepDone(const FaultYear::StepDone& done)
{
    if (!done.changed)
        return;
    SGRefresh(GridRow::numbered(currentRow().value_or(0)));
    if (done.index) {
        if (const std::optional<int> row = m_grid->rowOfRecord(*done.index))
            setCurrentRow(*row);
    }
}

void TForm1::showHistory()
{
    Bundo->setEnabled(m_work->year().canUndo());
    Bredo->setEnabled(m_work->year().canRedo());
}
