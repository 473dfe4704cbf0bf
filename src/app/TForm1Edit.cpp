// The fault detail panel: adding, changing and deleting faults.
#include "app/TForm1.h"

#include "browse/GridModel.h"
#include "browse/MonthNames.h"
#include "edit/FaultEntry.h"
#include "utils/Dialogs.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// A memo's text as held, no-break spaces included (toPlainText() would turn
// them into plain spaces); its paragraph breaks become line breaks when stored.
QString memoText(const QPlainTextEdit* memo)
{
    return memo->document()->toRawText();
}

// Reads the eight panel fields back into a FaultEntry for saving. The initialisers are positional,
// so their order must follow the order of FaultEntry's members; showPanelEntry() does the reverse
// by name.
FaultEntry panelEntry(const TForm1& form)
{
    return {form.ed_inDate->text(),  form.ed_inHM->text(),    memoText(form.memo_in),
            form.ed_outDate->text(), form.ed_outHM->text(),   memoText(form.memo_out),
            form.ed_atc->text(),     memoText(form.memo_note)};
}

void showPanelEntry(TForm1& form, const FaultEntry& entry)
{
    form.ed_inDate->setText(entry.inDate);
    form.ed_inHM->setText(entry.inHM);
    setMemoText(form.memo_in, entry.in);
    form.ed_outDate->setText(entry.outDate);
    form.ed_outHM->setText(entry.outHM);
    setMemoText(form.memo_out, entry.out);
    form.ed_atc->setText(entry.atc);
    setMemoText(form.memo_note, entry.note);
}

void showPanel(QFrame* panel)
{
    panel->show();
    panel->raise();
}

} // namespace

void TForm1::BaddClick()
{
    // An empty entry wipes whatever the last fault shown left in the fields.
    showPanelEntry(*this, {});
    const QTreeWidgetItem* node = TVData->currentItem();
    const int month = node ? monthNumberOf(node->text(0)) : 0; // 0: the year node
    ed_inDate->setText(reportedDatePrefill(month, SEyear->value()));
    // With NewFault set, btn_SaveClick() appends instead of replacing, and the methods that track
    // the edited record return early, so m_editedLine and m_editedYear may keep old values here.
    panelDetailiTag = NewFault;
    m_editedGone = false;
    showPanel(panel_Detaili);
    ed_inDate->setFocus();
    // Nothing stays selected and the cursor stands at the start, so typing does not wipe the
    // prefilled date.
    ed_inDate->deselect();
    ed_inDate->setCursorPosition(0);
}

void TForm1::SGDataDblClick()
{
    const int row = currentGridRow();
    const std::optional<int> index = m_grid->recordIndexAt(row);
    // A blank row has no index, and the range test must come before Records.at(), which requires a
    // valid position.
    if (!index || *index < 0 || *index >= Records.size())
        return;
    panelDetailiTag = *index;
    m_rowToReselect = row;
    // An index alone goes stale when the list is sorted or reread. The line's bytes and its year
    // let editedRecordsReplaced() find the fault again and editedRecordReachable() confirm it
    // before a save.
    m_editedLine = Records.at(*index);
    m_editedYear = m_heldYear;
    m_editedGone = false;
    showPanelEntry(*this, entryFromRecordLine(m_editedLine));
    showPanel(panel_Detaili);
    ed_inDate->setFocus();
    ed_inDate->selectAll();
}

void TForm1::btn_SaveClick()
{
    // A successful save hides the panel, so a second trigger ends here instead of appending the
    // same new fault twice.
    if (panel_Detaili->isHidden())
        return;
    const FaultEntry entry = panelEntry(*this);
    // The checks run on the typed text before anything is changed; on a failure the panel stays
    // open with the input intact.
    if (const std::optional<QString> failed = firstFailedCheck(entry, SEyear->text())) {
        m_dialogs.message(Dialogs::Kind::Plain, *failed);
        return;
    }
    const RecordLineResult built = buildRecordLine(entry);
    if (!built.ok()) {
        m_dialogs.message(Dialogs::Kind::Plain, built.error);
        return;
    }
    if (panelDetailiTag == NewFault) {
        Records.append(built.line);
        m_rowToReselect = LastFilledRow;
    } else if (editedRecordReachable()) {
        // Replacing in place keeps the indexes of the other records valid. The remembered line
        // must change with it, or a later search for the old bytes would find nothing.
        Records[panelDetailiTag] = built.line;
        m_editedLine = built.line;
    } else {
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
    if (panelDetailiTag != NewFault) {
        // A record that no grid row shows gives nullopt, and the selection then stays as the
        // refresh left it.
        if (const std::optional<int> row = m_grid->rowOfRecord(panelDetailiTag))
            setCurrentGridRow(*row);
    }
    setUnsaved(true);
}

void TForm1::btn_closeClick()
{
    panel_Detaili->hide();
}

void TForm1::BdelClick()
{
    const int row = currentGridRow();
    const std::optional<int> index = m_grid->recordIndexAt(row);
    if (!index || *index < 0 || *index >= Records.size())
        return;
    // Kept to compare after the question: an index that is still in range may by then name another
    // fault.
    const QByteArray line = Records.at(*index);
    const Dialogs::Answer answer = m_dialogs.question(
        QStringLiteral("Данните за маркираната повреда ще бъдат изтрити.\r\nАко сте съгласни "
                       "това да стане, натиснете \"Yes\"."));
    if (answer != Dialogs::Answer::Yes)
        return;
    // The list or the grid may have changed while the question was open.
    const bool unchanged = currentGridRow() == row && m_grid->recordIndexAt(row) == index &&
                           *index < Records.size() && Records.at(*index) == line;
    if (!unchanged) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Списъкът с повреди се промени, докато въпросът беше "
                                         "отворен. Нищо не е изтрито; опитайте отново."));
        return;
    }
    Records.removeAt(*index);
    // The panel can still be open on this or another fault, so its index has to follow the removal
    // before the refresh.
    editedRecordDeleted(*index);
    SGRefresh(row - 1);
    setUnsaved(true);
}

// Finds the edited fault again after Records was replaced as a whole. BopenClick() and
// BsaveClick() call it once the new list is in place; BopenClick() sets m_heldYear first, because
// the year is compared here.
void TForm1::editedRecordsReplaced()
{
    if (panelDetailiTag == NewFault || m_editedGone)
        return;
    // An equal line in another year's list would be a different fault, so the search is not even
    // tried.
    if (m_heldYear != m_editedYear) {
        m_editedGone = true;
        return;
    }
    // A reordered or reread list holds the same fault as the same line; lines
    // that are equal byte for byte are the same fault to every reader.
    const qsizetype at = Records.indexOf(m_editedLine);
    if (at < 0)
        m_editedGone = true;
    else
        panelDetailiTag = static_cast<int>(at);
}

void TForm1::editedRecordDeleted(int index)
{
    if (panelDetailiTag == NewFault || m_editedGone)
        return;
    // With the panel on index 7, deleting 3 moves it to 6, deleting 9 leaves it at 7, and deleting
    // 7 marks the fault as gone.
    if (index < panelDetailiTag)
        --panelDetailiTag;
    else if (index == panelDetailiTag)
        m_editedGone = true;
}

bool TForm1::editedRecordReachable() const
{
    // The range tests stand before Records.at() so that a stale index is never read. The final
    // comparison catches an index that is in range but now holds another line.
    return !m_editedGone && m_heldYear == m_editedYear && panelDetailiTag >= 0 &&
           panelDetailiTag < Records.size() && Records.at(panelDetailiTag) == m_editedLine;
}
