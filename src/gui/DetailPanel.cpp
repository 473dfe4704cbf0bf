/*
 * Builds the floating panel that shows one fault for editing, and carries its texts to and from a
 * FaultEntry. The constructor makes two like groups through addEntryGroup, keeps pointers to their
 * entries, adds the remaining widgets and chains the tab order. setEntry and entry are
 * counterparts: the one fills the eight entries, the other reads them back without checking dates
 * or times. open shows the panel and places the caret but leaves the texts alone, so filling them
 * is a separate call.
 */
#include "gui/DetailPanel.h"

#include "gui/WidgetFactory.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <limits>

namespace {

// Left, top, width and height in pixels. PanelRect places the panel itself; DateEdit to Memo count
// from a group's corner and serve both groups, and the rest count from the panel's.
constexpr QRect PanelRect{320, 288, 489, 377};
constexpr QRect GbIn{16, 10, 217, 167};
constexpr QRect GbOut{253, 10, 217, 167};
constexpr QRect DateEdit{10, 18, 79, 21};
constexpr QRect DateLabel{96, 22, 98, 13};
constexpr QRect TimeEdit{10, 42, 60, 21};
constexpr QRect TimeLabel{85, 46, 110, 13};
constexpr QRect MemoLabelIn{48, 70, 121, 13};
constexpr QRect MemoLabelOut{48, 70, 114, 13};
constexpr QRect Memo{8, 90, 202, 70};
constexpr QRect EdAtc{16, 192, 343, 21};
constexpr QRect Label15Rect{372, 185, 90, 13};
constexpr QRect Label16Rect{227, 224, 57, 13};
constexpr QRect MemoNote{17, 242, 455, 89};
constexpr QRect BtnSave{189, 343, 60, 20};
constexpr QRect BtnClose{261, 343, 60, 20};

// The one-line entries take text of any length.
QLineEdit* addUnboundedEdit(QWidget* parent, const char* name, QRect rect)
{
    QLineEdit* edit = addEdit(parent, name, rect);
    // Under Qt's default limit of 32767 characters, setEntry would cut a longer text and entry
    // would hand back the shortened one.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

// A memo's text as held, no-break spaces included (toPlainText() would turn
// them into plain spaces); its paragraph breaks become line breaks when stored.
QString memoText(const QPlainTextEdit* memo)
{
    // Two paragraphs a and b come back as a, U+2029, b, without a newline, so code that splits or
    // compares these texts has to reckon with that character.
    return memo->document()->toRawText();
}

// The widgets of one group: the date, the time and the text of one side of a fault.
struct GroupEntries {
    QLineEdit* date;
    QLineEdit* time;
    QPlainTextEdit* memo;
};

// The Qt object names of a group and its entries. All four have the same type, so a brace list in
// the wrong order still compiles.
struct GroupNames {
    const char* group;
    const char* date;
    const char* time;
    const char* memo;
};

// True as soon as a run without spaces passes the limit. With a limit of 2, "ab cd" never gets
// beyond 2, while "abc" reaches 3 and ends the loop.
bool hasWordLongerThan(const QString& text, int limit)
{
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > limit)
            return true;
    }
    return false;
}

GroupEntries addEntryGroup(QWidget* panel, GroupNames names, const QString& title, QRect rect,
                           const QString& memoCaption, QRect memoLabel)
{
    QGroupBox* group = addGroup(panel, names.group, title, rect);
    QLineEdit* date = addUnboundedEdit(group, names.date, DateEdit);
    addLabel(group, QStringLiteral("Дата  ( дд.мм.гггг )"), DateLabel);
    QLineEdit* time = addUnboundedEdit(group, names.time, TimeEdit);
    addLabel(group, QStringLiteral("Час, Минута  ( чч:мм )"), TimeLabel);
    addLabel(group, memoCaption, memoLabel);
    QPlainTextEdit* memo = addMemo(group, names.memo, Memo);
    return {date, time, memo};
}

} // namespace

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    // The wrap mode comes first, so the new text is not laid out in the mode left by the previous
    // one. A memo that held a very long run returns to word wrapping with the next ordinary text.
    memo->setWordWrapMode(hasWordLongerThan(text, LongestWordWrappedAtBoundary)
                              ? QTextOption::WrapAnywhere
                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setPlainText(text);
}

DetailPanel::DetailPanel(QWidget* parent) : FloatingPanel(parent, "panel_Detaili", PanelRect)
{
    const GroupEntries in = addEntryGroup(this, {"gb_in", "ed_inDate", "ed_inHM", "memo_in"},
                                          QStringLiteral("Завеждане на повредата"), GbIn,
                                          QStringLiteral("Описание на повредата"), MemoLabelIn);
    const GroupEntries out = addEntryGroup(this, {"gb_out", "ed_outDate", "ed_outHM", "memo_out"},
                                           QStringLiteral("Отстраняване на повредата"), GbOut,
                                           QStringLiteral("Причина за повредата"), MemoLabelOut);
    m_inDate = in.date;
    m_inTime = in.time;
    m_description = in.memo;
    m_outDate = out.date;
    m_outTime = out.time;
    m_cause = out.memo;
    m_oppositeSide = addUnboundedEdit(this, "ed_atc", EdAtc);
    QLabel* oppositeCaption =
        addLabel(this, QStringLiteral("Отсрещна страна"), Label15Rect, "Label15");
    oppositeCaption->setText(
        QStringLiteral("Отсрещна страна.\r\nИме на техник,\r\nтелефон и т.н."));
    // The rectangle is 13 pixels high, enough for one line; the label has to be resized after its
    // text grows to three. It stands right of the entry, which ends at 16 + 343 = 359, while the
    // label starts at 372.
    oppositeCaption->adjustSize();
    addLabel(this, QStringLiteral("Забележка"), Label16Rect, "Label16");
    m_note = addMemo(this, "memo_note", MemoNote);
    const Buttons buttons = addSaveAndClose("btn_save", BtnSave, "btn_close", BtnClose);

    // The opposite side's entry comes between the two groups, although it was created after both.
    chainTabOrder({m_inDate, m_inTime, m_description, m_oppositeSide, m_outDate, m_outTime, m_cause,
                   m_note, buttons.save, buttons.close});
}

FaultEntry DetailPanel::entry() const
{
    // The values are matched to FaultEntry's fields by position. All eight are strings, so a
    // changed order would compile and mix up the texts.
    return {m_inDate->text(),  m_inTime->text(),  memoText(m_description), m_outDate->text(),
            m_outTime->text(), memoText(m_cause), m_oppositeSide->text(),  memoText(m_note)};
}

void DetailPanel::setEntry(const FaultEntry& entry)
{
    m_inDate->setText(entry.inDate);
    m_inTime->setText(entry.inHM);
    // The memos are filled through setMemoText, so that a text with a very long run gets the wrap
    // mode it needs.
    setMemoText(m_description, entry.in);
    m_outDate->setText(entry.outDate);
    m_outTime->setText(entry.outHM);
    setMemoText(m_cause, entry.out);
    m_oppositeSide->setText(entry.atc);
    setMemoText(m_note, entry.note);
}

void DetailPanel::open(Caret caret)
{
    showInFront();
    // The panel is shown before it gets the focus, since a hidden widget cannot take it at once.
    m_inDate->setFocus();
    // With the date selected, the first key typed replaces it; otherwise nothing is selected and
    // typing inserts before its first character.
    if (caret == Caret::AllSelected) {
        m_inDate->selectAll();
        return;
    }
    m_inDate->deselect();
    m_inDate->setCursorPosition(0);
}
