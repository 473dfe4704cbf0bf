// Adding, changing and deleting faults through the window, down to the bytes
// of the year file saved afterwards.
#include "browse/GridModel.h"
#include "common/Clock.h"
#include "common/Cp1251.h"
#include "edit/FaultEntry.h"
#include "gui/TForm1.h"
#include "records/YearFile.h"
#include "support/FaultLines.h"
#include "support/FrontDoor.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// Lets checks_data() use FaultEntry as a column type and checks() fetch it. It must stand at
// global scope, before that use.
Q_DECLARE_METATYPE(FaultEntry)

namespace {

// The year 2024 as stored: two March faults around a February one, and a third in March.
const QByteArray F0 =
    cp1251(QStringLiteral("05.03.2024^09:30^Няма сигнал")) + "\x0c\x09" +
    cp1251(QStringLiteral("втори ред^06.03.2024^10:00^Кабел^Иван 0888^бележка\u00a0№1^"));
// The only fault outside March, placed second so that grid rows and record indexes differ in the
// March list.
const QByteArray F1 = cp1251(QStringLiteral("10.02.2024^08:00^Февруарска^^^^^^"));
// The TAB in the opposite side is plain data. Only the pair 0x0C 0x09 stands for a line break in a
// stored line.
const QByteArray F2 = cp1251(QStringLiteral("12.03.2024^11:15^Втора мартенска^^^^Петър\t123^^"));
const QByteArray F3 =
    cp1251(QStringLiteral("20.03.2024^14:00^Трета мартенска^21.03.2024^09:00^Причина^^^"));
// Records 0 to 3. The March list shows three of them: row 1 is record 0, row 2 is record 2, row 3
// is record 3.
const RecordList Year2024 = {F0, F1, F2, F3};

const QString March2024 = QStringLiteral("Повреди за месец Март 2024 г.");
const QString StaleMessage = QStringLiteral(
    "Повредата, която променяте, вече я няма в данните за годината: изтрита е или е отворена "
    "друга година.\r\nПромените не могат да бъдат запазени.");
const QString DeleteQuestion = QStringLiteral(
    "Данните за маркираната повреда ще бъдат изтрити.\r\nАко сте съгласни това да стане, "
    "натиснете \"Yes\".");

// Types text into a widget key by key (QTest::keyClicks takes only ASCII).
void type(QWidget* widget, const QString& text)
{
    // Each character goes as the text of a key event with an unknown key code. The widget inserts
    // that text at its cursor, so the tests see what real typing does to a prefilled entry.
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The main window on the year 2024 (today is 15 March 2024), March loaded in the grid.
class Window final {
public:
    explicit Window(const RecordList& year = Year2024) : shown(QDate(2024, 3, 15), yearFileOf(year))
    {
    }

    // Must stay the first member: the references below are initialised from it, in order of
    // declaration.
    ShownWindow shown;
    ScriptedDialogs& dialogs = shown.scripted;
    TForm1& form = shown.form();
    const WindowWidgets& widgets = shown.widgets();

    // A click where the button can be seen: the open panel covers the
    // middle of "Прибави нова повреда", not its right end.
    void click(QPushButton* button)
    {
        // Eight pixels in from the right edge, at half height.
        frontdoor::click(button, QPoint(button->width() - 8, button->height() / 2));
    }

    // Rows count from 1, so row 4 is grid().recordIndexAt(3). A row number is not a record index.
    void selectRow(int row) { frontdoor::clickRow(*widgets.SGData, row); }
    void openRow(int row) { frontdoor::doubleClickRow(*widgets.SGData, row); }

    void selectYearNode() { shown.selectPeriod(QStringLiteral("2024")); }

    // Replaces all eight entries, so fields left empty in e also clear what the panel had
    // prefilled.
    void fill(const FaultEntry& e)
    {
        widgets.ed_inDate->setText(e.inDate);
        widgets.ed_inHM->setText(e.inHM);
        widgets.memo_in->setPlainText(e.in);
        widgets.ed_outDate->setText(e.outDate);
        widgets.ed_outHM->setText(e.outHM);
        widgets.memo_out->setPlainText(e.out);
        widgets.ed_atc->setText(e.atc);
        widgets.memo_note->setPlainText(e.note);
    }

    // Lists the entries in the order in which the fields stand in a stored line: reported,
    // repaired, opposite side, note.
    QStringList entries() const
    {
        return {widgets.ed_inDate->text(),      widgets.ed_inHM->text(),
                widgets.memo_in->toPlainText(), widgets.ed_outDate->text(),
                widgets.ed_outHM->text(),       widgets.memo_out->toPlainText(),
                widgets.ed_atc->text(),         widgets.memo_note->toPlainText()};
    }

    // Not the opposite of saved(): each of the two requires the marker and the year box to agree.
    // If one changes without the other, both return false.
    bool unsaved() const { return widgets.Label17->isVisible() && !widgets.SEyear->isEnabled(); }
    bool saved() const { return !widgets.Label17->isVisible() && widgets.SEyear->isEnabled(); }
    QByteArray yearFile() const { return readAllBytes(QStringLiteral("2024.dat")); }

    // Saves the year with the main window's button and waits until the
    // delivery that follows (with no server set up, it fails) has ended.
    void saveYear()
    {
        // The button is disabled while the delivery runs, so its return to enabled marks the end.
        // The delivery's messages are then cleared, so later checks count only their own.
        click(widgets.Bsave);
        QTRY_VERIFY(widgets.Bsave->isEnabled());
        QVERIFY(saved());
        dialogs.clear();
    }

    // The single plain message box shown since the last clear, or an empty text.
    QString onlyMessage() const
    {
        // Returns an empty text for no box, for several, and for a question or another kind of
        // box, so one comparison with the expected text covers all of these.
        if (dialogs.calls.size() != 1 ||
            dialogs.calls.first().call != ScriptedDialogs::Call::Message ||
            dialogs.calls.first().kind != Dialogs::Kind::Plain)
            return {};
        return dialogs.calls.first().text;
    }
};

// Sets the five fields that the checks on dates, times and cause look at; description, opposite
// side and note stay empty.
FaultEntry entry(const QString& inDate, const QString& inHM, const QString& outDate = {},
                 const QString& outHM = {}, const QString& out = {})
{
    FaultEntry e;
    e.inDate = inDate;
    e.inHM = inHM;
    e.outDate = outDate;
    e.outHM = outHM;
    e.out = out;
    return e;
}

} // namespace

class tst_FaultEditing final : public QObject {
    Q_OBJECT
private slots:

    void addToMonth();
    void addToYearNode();
    void addToOtherMonth();
    void changeFault();
    void closeKeepsNothing();
    void deleteRow_data();
    void deleteRow();
    void deleteDeclined();
    void blankRowDoesNothing();
    void checks_data();
    void checks();
    void refusedCharacter_data();
    void refusedCharacter();
    void markerGuardsTheYear();
    void staleAfterEarlierDelete();
    void staleAfterOwnDelete();
    void staleAfterYearSave();
    void staleAfterOtherYear();
    void deleteWhileListChanges();
    void lastRowOfLongPeriodLeaves();
    void impossibleMomentsInTheFile();
};

void tst_FaultEditing::addToMonth()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(1); // leaves texts in the panel that the new fault must not keep
    w.click(f.Badd);
    QVERIFY(f.panel_Detaili->isVisible());
    QVERIFY(f.year.editsNew());
    // The month and year of the list are filled in and the day is left to type, which is why the
    // text starts with a dot.
    QCOMPARE(w.entries(), QStringList({".03.2024", "", "", "", "", "", "", ""}));
    QCOMPARE(QApplication::focusWidget(), f.ed_inDate);
    QCOMPARE(f.ed_inDate->cursorPosition(), 0);
    // Selected text would be replaced by the first key, and the prefilled month and year would be
    // lost.
    QVERIFY(!f.ed_inDate->hasSelectedText());

    type(f.ed_inDate, QStringLiteral("07"));
    QCOMPARE(f.ed_inDate->text(), QStringLiteral("07.03.2024"));
    type(f.ed_inHM, QStringLiteral("08:45"));
    type(f.memo_in, QStringLiteral("Нова"));
    QTest::keyClick(f.memo_in, Qt::Key_Return);
    type(f.memo_in, QStringLiteral("повреда"));
    type(f.ed_atc, QStringLiteral("Иван"));
    type(f.memo_note, QStringLiteral("бел."));
    w.click(f.btn_save);

    QCOMPARE(w.dialogs.calls.size(), 0);
    // The Return typed into the memo is stored as 0x0C 0x09, so the fault stays on one line of the
    // file.
    const QByteArray added = cp1251(QStringLiteral("07.03.2024^08:45^Нова")) + "\x0c\x09" +
                             cp1251(QStringLiteral("повреда^^^^Иван^бел.^"));
    // A new fault goes to the end of the records and is not sorted in until the year is saved.
    QCOMPARE(f.records(), RecordList({F0, F1, F2, F3, added}));
    QVERIFY(f.panel_Detaili->isHidden());
    QCOMPARE(f.grid().filledRows(), 4);
    QCOMPARE(f.currentGridRow(), 4);
    // Grid row 4 has index 3 and shows record 4; record 1, the February fault, is skipped.
    QCOMPARE(f.grid().recordIndexAt(3), 4);
    QVERIFY(w.unsaved());

    w.saveYear();
    // The save orders the lines by their leading text, day before month. 05.03, 07.03, 10.02,
    // 12.03, 20.03 is therefore the expected order, with the February fault in the middle.
    QCOMPARE(w.yearFile(), yearFileOf({F0, added, F1, F2, F3}));
}

void tst_FaultEditing::addToYearNode()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.selectYearNode();
    w.click(f.Badd);
    // The list covers the whole year, so only the year is filled in and both day and month are
    // typed.
    QCOMPARE(f.ed_inDate->text(), QStringLiteral(".2024"));
    QCOMPARE(f.ed_inDate->cursorPosition(), 0);
    type(f.ed_inDate, QStringLiteral("15.06"));
    type(f.ed_inHM, QStringLiteral("12:00"));
    w.click(f.btn_save);

    QCOMPARE(w.dialogs.calls.size(), 0);
    QCOMPARE(f.records().size(), 5);
    // Eight fields, each closed by its own "^", the empty ones too.
    QCOMPARE(f.records().last(), QByteArray("15.06.2024^12:00^^^^^^^"));
    QCOMPARE(f.grid().filledRows(), 5);
    QCOMPARE(f.currentGridRow(), 5);
    QVERIFY(w.unsaved());
}

// A fault of another month is stored, but the list stays on March: still three rows, with the last
// one current.
void tst_FaultEditing::addToOtherMonth()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.click(f.Badd);
    w.fill(entry(QStringLiteral("01.05.2024"), QStringLiteral("07:00")));
    w.click(f.btn_save);

    QCOMPARE(w.dialogs.calls.size(), 0);
    QCOMPARE(f.records().last(), QByteArray("01.05.2024^07:00^^^^^^^"));
    QCOMPARE(f.Label2->text(), March2024);
    QCOMPARE(f.grid().filledRows(), 3);
    QCOMPARE(f.currentGridRow(), 3);
    QVERIFY(w.unsaved());
}

void tst_FaultEditing::changeFault()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(2);
    QVERIFY(f.panel_Detaili->isVisible());
    // The second March row is record 2, because the February fault is record 1.
    QCOMPARE(f.year.editedIndex(), 2);
    // The opposite side is shown as stored: its TAB is no line break.
    QCOMPARE(w.entries(),
             QStringList({"12.03.2024", "11:15", "Втора мартенска", "", "", "", "Петър\t123", ""}));
    QCOMPARE(QApplication::focusWidget(), f.ed_inDate);
    // Opening an existing fault selects the whole date, whereas a new one starts with the cursor
    // at 0 and nothing selected.
    QCOMPARE(f.ed_inDate->selectedText(), f.ed_inDate->text());

    f.ed_outDate->setText(QStringLiteral("13.03.2024"));
    f.ed_outHM->setText(QStringLiteral("07:05"));
    f.memo_out->setPlainText(QStringLiteral("Сменен\nкабел"));
    w.click(f.btn_save);
    QCOMPARE(w.dialogs.calls.size(), 0);
    const QByteArray changed =
        cp1251(QStringLiteral("12.03.2024^11:15^Втора мартенска^13.03.2024^07:05^Сменен")) +
        "\x0c\x09" + cp1251(QStringLiteral("кабел^Петър\t123^^"));
    // A changed fault replaces its record at the same index; nothing is appended or moved.
    QCOMPARE(f.records(), RecordList({F0, F1, changed, F3}));
    QVERIFY(f.panel_Detaili->isHidden());
    QCOMPARE(f.currentGridRow(), 2);
    QVERIFY(w.unsaved());

    // A memo of two lines opens as two lines, and the fault is stored again byte
    // for byte (the no-break space of its note included).
    w.openRow(1);
    QCOMPARE(f.memo_in->toPlainText(), QStringLiteral("Няма сигнал\nвтори ред"));
    // The two-byte line break must open as a single break; read as two it would give three lines.
    QCOMPARE(f.memo_in->document()->lineCount(), 2);
    w.click(f.btn_save);
    // Saving without a change must reproduce the line exactly, or merely opening and saving a
    // fault would alter the data.
    QCOMPARE(f.records(), RecordList({F0, F1, changed, F3}));
    QCOMPARE(f.currentGridRow(), 1);

    w.saveYear();
    QCOMPARE(w.yearFile(), yearFileOf({F0, F1, changed, F3}));
}

// Closing only hides the panel. The typed text stays in the entries, but neither the records nor
// the marker change.
void tst_FaultEditing::closeKeepsNothing()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(2);
    f.ed_inHM->setText(QStringLiteral("23:59"));
    w.click(f.btn_close);
    QVERIFY(f.panel_Detaili->isHidden());
    QCOMPARE(f.ed_inHM->text(), QStringLiteral("23:59"));
    QCOMPARE(f.records(), Year2024);
    QVERIFY(w.saved());
}

void tst_FaultEditing::deleteRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<RecordList>("left");
    // The row above becomes current, and row 1 stays when the first is deleted: 3 gives 2, 2 gives
    // 1, 1 gives 1.
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("first row") << 1 << RecordList{F1, F2, F3} << 1;
    // Grid row 2 is record 2, so F2 goes and F1 stays. Using the row as an index without the
    // grid's mapping would pass this row but fail the first.
    QTest::newRow("middle row") << 2 << RecordList{F0, F1, F3} << 1;
    QTest::newRow("last row") << 3 << RecordList{F0, F1, F2} << 2;
}

void tst_FaultEditing::deleteRow()
{
    QFETCH(int, row);
    QFETCH(RecordList, left);
    QFETCH(int, currentAfter);
    Window w;
    const WindowWidgets& f = w.widgets;
    w.selectRow(row);
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    w.dialogs.answers.enqueue(Dialogs::Answer::Yes);
    w.click(f.Bdel);
    QCOMPARE(w.dialogs.messages(), QStringList{DeleteQuestion});
    QCOMPARE(w.dialogs.calls.first().call, ScriptedDialogs::Call::Question);
    QCOMPARE(f.records(), left);
    QCOMPARE(f.grid().filledRows(), 2);
    QCOMPARE(f.currentGridRow(), currentAfter);
    QVERIFY(w.unsaved());
    w.saveYear();
    QCOMPARE(w.yearFile(), yearFileOf(left));
}

void tst_FaultEditing::deleteDeclined()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    // Closing the box without an answer has to count as No. One window serves both rounds, so the
    // first must leave nothing behind.
    for (Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Closed}) {
        w.selectRow(2);
        w.dialogs.answers.enqueue(answer);
        w.click(f.Bdel);
        QCOMPARE(f.records(), Year2024);
        QCOMPARE(f.grid().filledRows(), 3);
        QVERIFY(w.saved());
    }
    QCOMPARE(w.dialogs.calls.size(), 2);
}

void tst_FaultEditing::blankRowDoesNothing()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    // Only three rows are filled, so row 10 exists but holds no fault. Neither a double click nor
    // the delete button may act on it.
    w.openRow(10);
    QVERIFY(f.panel_Detaili->isHidden());
    w.selectRow(10);
    w.click(f.Bdel);
    QCOMPARE(w.dialogs.calls.size(), 0);
    QCOMPARE(f.records(), Year2024);
}

void tst_FaultEditing::checks_data()
{
    QTest::addColumn<FaultEntry>("entry");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QByteArray>("line"); // the stored line when accepted

    const QString m1 = QStringLiteral("Датата на завеждане на повредата не е попълнена коректно.");
    const QString m2 = QStringLiteral("Часът на завеждане на повредата не е попълнен коректно.");
    const QString m3 = QStringLiteral("Годината на завеждане на повредата не е попълнен вярно.\r\n"
                                      "Повредата трябва да е за 2024 година");
    const QString m4 =
        QStringLiteral("Датата на отстраняване на повредата не е попълнена коректно.");
    const QString m5 = QStringLiteral("Часът на отстраняване на повредата не е попълнен коректно.");
    const QString m6 = QStringLiteral("Не е попълнена причината за повредата.");
    const QString d = QStringLiteral("01.03.2024");
    const QString t = QStringLiteral("09:30");

    QTest::newRow("1 date") << entry("1.3.2024", t) << m1 << QByteArray();
    QTest::newRow("1 before 2") << entry("", "9:30", "x", "y") << m1 << QByteArray();
    QTest::newRow("2 time") << entry(d, "09.30") << m2 << QByteArray();
    QTest::newRow("2 before 3") << entry("01.03.2023", "") << m2 << QByteArray();
    QTest::newRow("3 other year") << entry("01.03.2023", t) << m3 << QByteArray();
    QTest::newRow("3 stray space") << entry(" 01.03.2024", t) << m3 << QByteArray();
    QTest::newRow("3 before 4") << entry("01.03.2025", t, "bad") << m3 << QByteArray();
    QTest::newRow("4 cleared date") << entry(d, t, "02.03.24", "", "c") << m4 << QByteArray();
    QTest::newRow("4 a space counts") << entry(d, t, " ", "", "c") << m4 << QByteArray();
    QTest::newRow("4 before 5") << entry(d, t, "2", "2") << m4 << QByteArray();
    QTest::newRow("5 cleared time") << entry(d, t, "", "9:30", "c") << m5 << QByteArray();
    QTest::newRow("5 before 6") << entry(d, t, "", "1") << m5 << QByteArray();
    QTest::newRow("6 time without date") << entry(d, t, "", "10:00") << m6 << QByteArray();
    QTest::newRow("6 date without time") << entry(d, t, "02.03.2024") << m6 << QByteArray();
    QTest::newRow("accepted: open fault")
        << entry(d, t) << QString() << QByteArray("01.03.2024^09:30^^^^^^^");
    QTest::newRow("accepted: cause alone")
        << entry(d, t, "", "", "c") << QString() << QByteArray("01.03.2024^09:30^^^^c^^^");
    QTest::newRow("accepted: as typed")
        << entry("01.03.2024г", "ч23:59", "02.03.2024", "", " ") << QString()
        << cp1251(QStringLiteral("01.03.2024г^ч23:59^^02.03.2024^^ ^^^"));
    QTest::newRow("2 no such time") << entry(d, "25:99") << m2 << QByteArray();
    QTest::newRow("1 no such day") << entry("31.11.2024", t) << m1 << QByteArray();
    QTest::newRow("4 no such day") << entry(d, t, "30.02.2024", "10:00", "c") << m4 << QByteArray();
    QTest::newRow("5 no such time")
        << entry(d, t, "01.03.2024", "09:60", "c") << m5 << QByteArray();
    QTest::newRow("cleared before reported")
        << entry(d, t, "01.03.2024", "09:29", "c")
        << QStringLiteral("Повредата не може да е отстранена (01.03.2024 09:29) преди да е "
                          "заведена (01.03.2024 09:30).")
        << QByteArray();
    QTest::newRow("accepted: cleared as reported")
        << entry(d, t, d, t, "c") << QString()
        << QByteArray("01.03.2024^09:30^^01.03.2024^09:30^c^^^");
}

void tst_FaultEditing::checks()
{
    QFETCH(FaultEntry, entry);
    QFETCH(QString, message);
    QFETCH(QByteArray, line);
    Window w;
    const WindowWidgets& f = w.widgets;
    w.click(f.Badd);
    w.fill(entry);
    // Taken before the save, so that a refusal can be shown to leave every entry as it was.
    const QStringList typed = w.entries();
    w.click(f.btn_save);
    if (message.isEmpty()) {
        QCOMPARE(w.dialogs.calls.size(), 0);
        QCOMPARE(f.records(), RecordList({F0, F1, F2, F3, line}));
        QVERIFY(w.unsaved());
        // The accepted rows end here; the checks below are for refusals.
        return;
    }
    QCOMPARE(w.onlyMessage(), message);
    QCOMPARE(f.records(), Year2024);
    QVERIFY(f.panel_Detaili->isVisible());
    QCOMPARE(w.entries(), typed);
    QCOMPARE(f.grid().filledRows(), 3);
    QVERIFY(w.saved());
}

void tst_FaultEditing::refusedCharacter_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // "^" closes a field in the stored line, so one inside a text would shift all the fields after
    // it.
    QTest::newRow("closer in description")
        << "memo_in"
        << "a^b"
        << QStringLiteral("В полето \"Описание на повредата\" не е разрешен знакът \"^\".");
    QTest::newRow("closer in opposite side")
        << "ed_atc"
        << "^" << QStringLiteral("В полето \"Отсрещна страна\" не е разрешен знакът \"^\".");
    // The date check lets characters after the date through, as the accepted "01.03.2024г" shows,
    // so the character check has to catch this one.
    QTest::newRow("closer after the reported date")
        << "ed_inDate"
        << "01.03.2024^"
        << QStringLiteral("В полето \"Дата на завеждане\" не е разрешен знакът \"^\".");
    // The year file is stored in Windows-1251, which has no code for U+260E. The message adds the
    // code point for a sign the font may not show.
    QTest::newRow("not in Windows-1251")
        << "memo_note"
        << "ok ☎" << QStringLiteral("В полето \"Забележка\" не е разрешен знакът \"☎\" (U+260E).");
    // Only the memos may hold line breaks; their names do not appear in this message.
    QTest::newRow("line break in one-line field")
        << "ed_atc"
        << "a\nb"
        << QStringLiteral("В полето \"Отсрещна страна\" не е разрешен знакът за нов ред.");
}

void tst_FaultEditing::refusedCharacter()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Window w;
    const WindowWidgets& f = w.widgets;
    // Starts from a stored fault, so the unchanged records also show that a refused save does not
    // touch the original.
    w.openRow(2);
    QWidget* widget = f.panel_Detaili->findChild<QWidget*>(control);
    // The column holds only an object name, so the cast decides whether the entry is a one-line
    // edit or a memo.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(widget)->setPlainText(text);
    const QStringList typed = w.entries();
    w.click(f.btn_save);
    QCOMPARE(w.onlyMessage(), message);
    QCOMPARE(f.records(), Year2024);
    QVERIFY(f.panel_Detaili->isVisible());
    QCOMPARE(w.entries(), typed);
    QVERIFY(w.saved());
}

// With unsaved changes another year cannot be opened, and closing the window asks first.
void tst_FaultEditing::markerGuardsTheYear()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.click(f.Badd);
    w.fill(entry(QStringLiteral("02.03.2024"), QStringLiteral("10:00")));
    w.click(f.btn_save);
    QVERIFY(w.unsaved());
    w.click(f.Bopen);
    QCOMPARE(
        w.onlyMessage(),
        QStringLiteral("Преди да отворите данните за друга година, съхранете тези за текущата."));
    // The refusal must keep the four faults of the file and the new one in memory.
    QCOMPARE(f.records().size(), 5);
    // Closing asks first; answering No lets the window close.
    w.dialogs.clear();
    QVERIFY(w.form.close());
    QCOMPARE(w.dialogs.messages(),
             QStringList{QStringLiteral("Данните не се съхранени локално и в сървъра.\r\nЗа да го "
                                        "направите, натиснете \"Yes\".")});
}

// The open panel has to follow its fault when an earlier one is deleted. F3 moves from index 3 to
// 2, and with three records left the old index would lie past the end.
void tst_FaultEditing::staleAfterEarlierDelete()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(3); // F3, record 3
    w.selectRow(1);
    w.dialogs.answers.enqueue(Dialogs::Answer::Yes);
    w.click(f.Bdel); // F0 goes, F3 moves to record 2
    QVERIFY(f.panel_Detaili->isVisible());
    f.memo_out->setPlainText(QStringLiteral("Друга причина"));
    w.dialogs.clear();
    w.click(f.btn_save);
    QCOMPARE(w.dialogs.calls.size(), 0);
    const QByteArray changed = cp1251(
        QStringLiteral("20.03.2024^14:00^Трета мартенска^21.03.2024^09:00^Друга причина^^^"));
    QCOMPARE(f.records(), RecordList({F1, F2, changed}));
    w.saveYear();
    QCOMPARE(w.yearFile(), yearFileOf({F1, F2, changed}));
}

// With its own fault deleted the panel stays open, but saving is refused. Writing to the old index
// 2 would overwrite F3, which has moved there.
void tst_FaultEditing::staleAfterOwnDelete()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(2); // F2
    w.selectRow(2);
    w.dialogs.answers.enqueue(Dialogs::Answer::Yes);
    w.click(f.Bdel);
    f.memo_out->setPlainText(QStringLiteral("x"));
    w.dialogs.clear();
    w.click(f.btn_save);
    QCOMPARE(w.onlyMessage(), StaleMessage);
    QCOMPARE(f.records(), RecordList({F0, F1, F3}));
    QVERIFY(f.panel_Detaili->isVisible());
}

// Saving the year sorts the records under an open panel. F0 moves from index 0 to 1, and a panel
// that kept 0 would overwrite the fault just added.
void tst_FaultEditing::staleAfterYearSave()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.click(f.Badd);
    w.fill(entry(QStringLiteral("01.03.2024"), QStringLiteral("07:00")));
    w.click(f.btn_save);
    const QByteArray added("01.03.2024^07:00^^^^^^^");
    QCOMPARE(f.records(), RecordList({F0, F1, F2, F3, added}));

    w.openRow(1); // F0, record 0
    w.saveYear(); // the sort moves F0 to record 1
    QCOMPARE(f.records(), RecordList({added, F0, F1, F2, F3}));
    QVERIFY(f.panel_Detaili->isVisible());
    f.memo_note->setPlainText(QStringLiteral("нова бележка"));
    w.click(f.btn_save);
    QCOMPARE(w.dialogs.calls.size(), 0);
    const QByteArray changed =
        cp1251(QStringLiteral("05.03.2024^09:30^Няма сигнал")) + "\x0c\x09" +
        cp1251(QStringLiteral("втори ред^06.03.2024^10:00^Кабел^Иван 0888^нова бележка^"));
    QCOMPARE(f.records(), RecordList({added, changed, F1, F2, F3}));
    QVERIFY(w.unsaved());
    // The second save confirms that the change reached the file at the right place.
    w.saveYear();
    QCOMPARE(w.yearFile(), yearFileOf({added, changed, F1, F2, F3}));
}

void tst_FaultEditing::staleAfterOtherYear()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.openRow(1);
    f.SEyear->setValue(2025); // opens 2025, which has no file
    QTRY_COMPARE(f.Label2->text(), QStringLiteral("Повреди за месец Март 2025 г."));
    QVERIFY(f.records().isEmpty());
    f.ed_inDate->setText(QStringLiteral("05.03.2025"));
    f.ed_outDate->setText(QStringLiteral("06.03.2025")); // cleared after it was reported
    w.click(f.btn_save);
    QCOMPARE(w.onlyMessage(), StaleMessage);
    QVERIFY(f.records().isEmpty());

    // Back in 2024 the panel still refuses rather than guess.
    f.SEyear->setValue(2024);
    QTRY_COMPARE(f.Label2->text(), March2024);
    f.ed_inDate->setText(QStringLiteral("05.03.2024"));
    f.ed_outDate->setText(QStringLiteral("06.03.2024"));
    w.dialogs.clear();
    w.click(f.btn_save);
    QCOMPARE(w.onlyMessage(), StaleMessage);
    QCOMPARE(f.records(), Year2024);
    QVERIFY(w.saved());
}

// The question is open while a save sorts the year: the added fault of 01.03 goes to index 0 and
// F0 moves from 0 to 1. The answer must then delete F0 and not whatever stands at the index noted
// before.
void tst_FaultEditing::deleteWhileListChanges()
{
    Window w;
    const WindowWidgets& f = w.widgets;
    w.click(f.Badd);
    w.fill(entry(QStringLiteral("01.03.2024"), QStringLiteral("07:00")));
    w.click(f.btn_save);
    w.selectRow(1); // F0
    w.dialogs.answers.enqueue(Dialogs::Answer::Yes);
    // A save starts under the question: it writes the year as it was.
    w.dialogs.whileOpen = [&w, &f] { w.click(f.Bsave); };
    // The save runs inside this click, through whileOpen, before Yes is returned.
    w.click(f.Bdel);
    QTRY_VERIFY(f.Bsave->isEnabled()); // the upload that followed the save has ended
    // The fault asked about is deleted, after the save: the year stays unsaved.
    QCOMPARE(f.records().size(), 4);
    QVERIFY(!f.records().contains(F0));
    QVERIFY(w.unsaved());
    // The file was written while the question was still open, so it holds F0 although the records
    // no longer do. That difference is why the year counts as unsaved.
    QVERIFY(w.yearFile().contains(F0));
}

// Thirty faults fill the grid without blank rows, so moving the last one out of the month must
// also remove its row and shift the current row.
void tst_FaultEditing::lastRowOfLongPeriodLeaves()
{
    RecordList march;
    // arg() replaces both %1 with the day padded to two digits: day 5 gives
    // "05.03.2024^08:00^f05^^^^^^". The lines are thus in sorted order already.
    for (int day = 1; day <= 30; ++day)
        march.append(QStringLiteral("%1.03.2024^08:00^f%1^^^^^^")
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .toLatin1());
    Window w(march);
    const WindowWidgets& f = w.widgets;
    QCOMPARE(f.grid().filledRows(), 30);
    QCOMPARE(f.grid().rowCount(), 30);
    w.openRow(30);
    QCOMPARE(f.year.editedIndex(), 29);
    f.ed_inDate->setText(QStringLiteral("30.04.2024"));
    w.click(f.btn_save);
    QCOMPARE(w.dialogs.calls.size(), 0);
    // The fault keeps its index in the records and leaves only the March list.
    QCOMPARE(f.records().at(29), QByteArray("30.04.2024^08:00^f30^^^^^^"));
    QCOMPARE(f.grid().filledRows(), 29);
    QCOMPARE(f.grid().rowCount(), 29);
    // Row 30 no longer exists, so the current row falls back to the new last one.
    QCOMPARE(f.currentGridRow(), 29);
    QVERIFY(w.unsaved());
}

// A file written before the panel checked the calendar, or by hand: its
// impossible moments are listed, opened and saved again as they are.
void tst_FaultEditing::impossibleMomentsInTheFile()
{
    const QByteArray impossible =
        cp1251(QStringLiteral("31.03.2024^25:70^Невъзможна^30.03.2024^08:00^Причина^^^"));
    Window w({F0, impossible, F2});
    const WindowWidgets& f = w.widgets;
    QCOMPARE(f.grid().filledRows(), 3);
    w.openRow(2);
    QVERIFY(f.panel_Detaili->isVisible());
    QCOMPARE(f.ed_inHM->text(), QStringLiteral("25:70"));
    w.click(f.btn_close);
    QVERIFY(f.panel_Detaili->isHidden());

    w.click(f.Badd);
    w.fill(entry(QStringLiteral("01.03.2024"), QStringLiteral("07:00")));
    w.click(f.btn_save);
    QCOMPARE(w.dialogs.calls.size(), 0);
    w.saveYear();
    QVERIFY(w.yearFile().contains(impossible + "\r\n"));
    QCOMPARE(f.records().size(), 4);
}

// Clicks, focus and key events need a full QApplication, which this macro creates.
QTEST_MAIN(tst_FaultEditing)
#include "tst_FaultEditing.moc"
