#include "browse/GridModel.h"
#include "browse/Period.h"
#include "common/Clock.h"
#include "common/MonthNames.h"
#include "gui/QtDialogs.h"
#include "gui/TForm1.h"
#include "support/FixedToday.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Fills date, time and text, leaves the next three values empty and puts the fixed word "side"
// seventh. A record added through the window in these tests has only date and time, so its line
// looks different from one made here.
QByteArray fault(const char* date, const char* time, const char* text)
{
    return faultLine({date, time, text, {}, {}, {}, QStringLiteral("side")});
}

using namespace frontdoor;

// Compared as a whole with the text of the real box in closeQuestion, so the CR LF and the quotes
// count too.
const QString CloseQuestion = QStringLiteral(
    "Данните не се съхранени локално и в сървъра.\r\nЗа да го направите, натиснете \"Yes\".");

// Answers every box with OK, and a Yes/No question as told.
enum class Answer { Enter, Escape, ClickNo, CloseBox };

// Tells boxes apart by their buttons, because closing the window can raise more than the one
// question. A box that is not exactly Yes and No is closed with Enter, whatever answer the test
// row asks for, so that it does not stay open and hold up the test.
void answerBox(QMessageBox* box, Answer answer)
{
    if (box->standardButtons() != (QMessageBox::Yes | QMessageBox::No)) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
    }
    switch (answer) {
    case Answer::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    // Escape and the close box are separate cases because closeQuestion expects different results:
    // Escape counts as No and lets the window close, the close box leaves it open.
    case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Answer::ClickNo:
        click(box->button(QMessageBox::No));
        break;
    case Answer::CloseBox:
        closeByCloseBox(box);
        break;
    }
}

} // namespace

// Lets an Answer be stored in a test table column and taken out with QFETCH. The macro has to
// stand at global scope, after the unnamed namespace has ended.
Q_DECLARE_METATYPE(Answer)

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in the order declared here. A slot whose name ends
    // in _data is not a test: it fills the table for the slot of the same name, which then runs
    // once for each row.
    void layout_data();
    void layout();
    void windowFollowsScreenHeight();
    void firstShowingOpensCurrentYearAndMonth();
    void periodsListTheirFaults();
    void rowCounts_data();
    void rowCounts();
    void yearSelectorOpensEachYear();
    void saveSortsAndReloads();
    void saveOfAnEmptiedYearWritesAnEmptyFile();
    void saveTellsWhatItKeptOfAnotherCopy();
    void failedOpenKeepsTheYearHeld();
    void failedSaveKeepsGridAndRecordsTogether();
    void markerSavesOnLeftClickOnly();
    void settingsPictureAsksOnLeftClickOnly();
    void closeQuestion_data();
    void closeQuestion();
    void deleteQuestionClosedDeletesNothing();
    void realBoxesOfEachKind();
    void openingWhileUnsavedIsRefused();
    void panelsCanBeDragged();
};

void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("ImageSet") << "ImageSet" << QRect(520, 4, 32, 32) << "";
    QTest::newRow("Label17") << "Label17" << QRect(312, 40, 270, 20)
                             << "Файлът с данни не е съхранен!";
    QTest::newRow("TVData") << "TVData" << QRect(12, 8, 189, 185) << "";
    QTest::newRow("Badd") << "Badd" << QRect(537, 176, 131, 20) << "Прибави нова повреда";
    QTest::newRow("Bdel") << "Bdel" << QRect(681, 176, 60, 20) << "Изтрий";
    QTest::newRow("SEyear") << "SEyear" << QRect(220, 9, 61, 22) << "";
    QTest::newRow("Bopen") << "Bopen" << QRect(308, 11, 60, 20) << "Отвори";
    QTest::newRow("PanelSetings") << "PanelSetings" << QRect(192, 200, 449, 242) << "";
    QTest::newRow("Bsave") << "Bsave" << QRect(375, 11, 60, 20) << "Запази";
    QTest::newRow("Bexport") << "Bexport" << QRect(445, 11, 60, 20) << "Експорт";
    QTest::newRow("GBsave") << "GBsave" << QRect(210, 70, 542, 44) << "";
    QTest::newRow("Gauge1") << "Gauge1" << QRect(15, 18, 100, 15) << "";
    QTest::newRow("panel_Detaili") << "panel_Detaili" << QRect(128, 56, 489, 377) << "";
    QTest::newRow("Esearch") << "Esearch" << QRect(268, 149, 250, 20) << "";
}

// Finds the row's widget by its object name in a window that is built but never shown, so the
// values compared are those the constructor leaves behind.
void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TestDir dir;
    writeEmptySettings();
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    auto* widget = form.window.findChild<QWidget*>(name);
    // Stops the test for this row if the name is not found; the next line would otherwise use a
    // null pointer. The name is given as the failure message.
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    // An empty text in the row means that a label's text is not compared, whereas a button is
    // compared in any case.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !text.isEmpty())
        QCOMPARE(label->text(), text);

    // The checks from here on do not depend on the row, so they are repeated on a new window for
    // each one.
    QCOMPARE(form.window.windowTitle(), TForm1::title());
    QCOMPARE(form.window.width(), 764);
    // isHidden asks whether the widget itself was hidden. isVisible would be no use here, since it
    // is false for every child while the window has not been shown.
    QVERIFY(form.Label17->isHidden());
    QVERIFY(form.GBsave->isHidden() && form.PanelSetings->isHidden() &&
            form.panel_Detaili->isHidden());
    // No year is open before the first showing, so there is nothing yet to save, export, add to or
    // delete from.
    for (QPushButton* b : {form.Bsave, form.Bexport, form.Badd, form.Bdel})
        QVERIFY(!b->isEnabled());
    QVERIFY(!form.find<QLineEdit>("Esearch")->isEnabled());
    QCOMPARE(form.SEyear->minimum(), 1990);
    QCOMPARE(form.SEyear->maximum(), 2100);
    QVERIFY(form.SGData->isColumnHidden(GridModel::IndexColumn));
    QCOMPARE(form.SGData->columnWidth(2), 240);
    QCOMPARE(form.Label15->text(), QString("Отсрещна страна.\r\nИме на техник,\r\nтелефон и т.н."));
}

void TestMainWindow::windowFollowsScreenHeight()
{
    // Checks the two height functions alone, without a window. On a screen 768 high the window
    // gets 738, which is 30 less, and the grid 490.
    QCOMPARE(windowHeightForScreen(768), 738);
    QCOMPARE(gridHeightForScreen(768), 490);
}

void TestMainWindow::firstShowingOpensCurrentYearAndMonth()
{
    TestDir dir;
    // The date is fixed before the window is built, so that "current year and month" means March
    // 2024 on whatever day the test runs.
    const FixedToday today(QDate(2024, 3, 15));
    writeEmptySettings();
    ScriptedDialogs dialogs;
    writeAllBytes("2024.dat",
                  yearFileOf({fault("05.03.2024", "10:00", "a"), fault("06.04.2024", "11:00", "b"),
                              fault("07.03.2024", "12:00", "c")}));
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    QCOMPARE(form.SEyear->value(), 2024);
    QVERIFY(form.records().isEmpty()); // nothing opens before the first showing
    // The year is opened within show() itself: the three records are compared straight after it,
    // without waiting.
    form.window.show();
    QCOMPARE(form.records().size(), 3);
    QCOMPARE(form.TVData->currentItem()->text(0), QString("Март"));
    QCOMPARE(form.TVData->topLevelItem(0)->text(0), QString("2024"));
    QCOMPARE(form.TVData->topLevelItem(0)->childCount(), 12);
    // The heading follows the choice in the tree with a delay, so it is waited for. The grid is
    // compared only after that.
    QTRY_COMPARE(form.Label2->text(), QString("Повреди за месец Март 2024 г."));
    // Records a and c are from March and b is from April, so two of the three records fill rows.
    QCOMPARE(form.grid().filledRows(), 2);
    QCOMPARE(form.currentGridRow(), 2); // the last filled row
    QVERIFY(form.Bsave->isEnabled() && form.Bexport->isEnabled() && form.Badd->isEnabled());
    // The settings file, though empty, is enough to keep the start free of messages; without one a
    // warning comes up, as realBoxesOfEachKind shows.
    QVERIFY(dialogs.calls.isEmpty());
}

// Checks the two numberings of a row. The index column holds the record's place in the whole year,
// counted from 0, and the number column counts from 1 within the chosen period.
void TestMainWindow::periodsListTheirFaults()
{
    QList<QByteArray> lines;
    // Records 0, 3 and 7 fall in March and the other five in May, so March must show indexes 0, 3,
    // 7 beside the numbers 1, 2, 3.
    for (int i = 0; i < 8; ++i)
        lines << fault(i == 0 || i == 3 || i == 7 ? "01.03.2024" : "01.05.2024", "08:00", "x");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf(lines));
    QTableView& grid = window.grid();
    QCOMPARE(shownColumn(grid, GridModel::IndexColumn), QStringList({"0", "3", "7"}));
    QCOMPARE(shownColumn(grid, GridModel::NumberColumn), QStringList({"1", "2", "3"}));

    window.selectPeriod("2024");
    QCOMPARE(window.heading(), QString("Повреди за 2024 г."));
    QCOMPARE(shownColumn(grid, GridModel::IndexColumn),
             QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));

    // A month without faults still has 30 blank rows below the header, and the current row is the
    // first.
    window.selectPeriod("Юни");
    QVERIFY(shownColumn(grid, GridModel::NumberColumn).isEmpty());
    QCOMPARE(grid.model()->rowCount(), 30);
    QCOMPARE(currentRow(grid), 1);
}

// The expected row count includes the heading row and does not grow evenly: 27 faults leave the
// grid at 31 rows, while 28 faults give 28 + 1 = 29. The rows 27 and 28 stand on either side of
// that step, so a shift of the limit by one fails here.
void TestMainWindow::rowCounts_data()
{
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("rowCount");
    QTest::newRow("27") << 27 << 31;
    QTest::newRow("28") << 28 << 29;
    QTest::newRow("29") << 29 << 30;
    QTest::newRow("40") << 40 << 41;
}

void TestMainWindow::rowCounts()
{
    QFETCH(int, faults);
    QFETCH(int, rowCount);
    // The list starts with the given number of equal March faults. The one April fault gives the
    // test a second, nearly empty month to go to, and it must not be counted among the March rows.
    QList<QByteArray> lines(faults, fault("02.03.2024", "08:00", "x"));
    lines << fault("02.04.2024", "08:00", "april");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf(lines));
    QTableView& grid = window.grid();
    QCOMPARE(shownColumn(grid, GridModel::NumberColumn).size(), faults);
    QCOMPARE(grid.model()->rowCount() + 1, rowCount); // the heading row is the header
    // currentRow counts from 1, so this is the last filled row.
    QCOMPARE(currentRow(grid), faults);
    // A month with few faults brings the row count back to 31.
    window.selectPeriod("Април");
    QCOMPARE(grid.model()->rowCount() + 1, 31);
}

void TestMainWindow::yearSelectorOpensEachYear()
{
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({fault("01.03.2024", "08:00", "a"),
                                                       fault("02.03.2024", "08:00", "b")}));
    // Written after the window has opened 2024, so the file has to be read when the year is
    // chosen.
    writeAllBytes("2023.dat", yearFileOf({fault("01.03.2023", "08:00", "old")}));
    QTableView& grid = window.grid();
    QCOMPARE(shownColumn(grid, GridModel::DescriptionColumn), QStringList({"a", "b"}));
    // What the grid shows while the tree's change report is still pending:
    // no row of the year before, whose record indexes name nothing now.
    QList<QStringList> shownBeforeReport;
    auto* tree = window.child<QTreeWidget>("TVData");
    // Runs inside the tree's own signal and notes what the grid holds at that moment, before the
    // delayed update of heading and rows.
    connect(tree, &QTreeWidget::currentItemChanged, this, [&] {
        shownBeforeReport.append(shownColumn(grid, GridModel::NumberColumn) +
                                 shownColumn(grid, GridModel::DescriptionColumn));
    });

    auto* year = window.child<QSpinBox>("SEyear");
    // Clicks at x = 10, halfway down, to hit the entry and not the arrows at the right edge. The
    // click gives the selector the focus, which it needs because the key goes to the window and
    // from there to the focused widget.
    click(year, QPoint(10, year->height() / 2));
    QTest::keyClick(windowOf(year), Qt::Key_Down);
    QCOMPARE(year->value(), 2023);
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("2023"));
    // Without this check the loop below would pass even if the tree had reported no change at all.
    QVERIFY(!shownBeforeReport.isEmpty());
    // The number and description columns were joined into one list, so an empty list means that
    // neither had anything to show.
    for (const QStringList& shown : shownBeforeReport)
        QCOMPARE(shown, QStringList());
    QTRY_COMPARE(window.heading(), QString("Повреди за месец Март 2023 г."));
    QCOMPARE(shownColumn(grid, GridModel::DescriptionColumn), QStringList({"old"}));

    // No file: the year opens empty, no file is made. (Opening gave the tree
    // the focus.)
    click(year, QPoint(10, year->height() / 2));
    QTest::keyClick(windowOf(year), Qt::Key_Down);
    QTRY_COMPARE(window.heading(), QString("Повреди за месец Март 2022 г."));
    QVERIFY(shownColumn(grid, GridModel::NumberColumn).isEmpty());
    // Opening a year only reads: the file of a year without records is left to the first save.
    QVERIFY(!QFile::exists("2022.dat"));
    QVERIFY(window.scripted.calls.isEmpty());
}

// The dates are 12, 5 and 1 March in the file and 3 March for the added fault, so the saved order
// must be c, added, b, a. The records are not sorted before the save.
void TestMainWindow::saveSortsAndReloads()
{
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    const QByteArray b = fault("05.03.2024", "08:00", "b");
    const QByteArray c = fault("01.03.2024", "08:00", "c");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({a, b, c}));
    window.addFault("03.03.2024", "09:00");
    // The line expected for a fault with only date and time filled in; the remaining fields are
    // empty, but their separators are written.
    const QByteArray added("03.03.2024^09:00^^^^^^^");
    QVERIFY(window.unsaved());
    QTableView& grid = window.grid();
    // Row 2 holds b before the save and the added fault after it. The current row keeps its number
    // and does not follow its record.
    clickRow(grid, 2);
    click(window.child("Bsave"));
    // The save finishes some time after the click, and the unsaved mark going away is the sign
    // that the file can be read.
    QTRY_VERIFY(!window.unsaved());
    QCOMPARE(readAllBytes("2024.dat"), yearFileOf({c, added, b, a}));
    // The grid shows the sorted list, with the indexes of that list.
    QCOMPARE(shownColumn(grid, GridModel::DescriptionColumn), QStringList({"c", "", "b", "a"}));
    QCOMPARE(shownColumn(grid, GridModel::IndexColumn), QStringList({"0", "1", "2", "3"}));
    QCOMPARE(currentRow(grid), 2);
    QVERIFY(!window.unsaved());
    QVERIFY(window.child("SEyear")->isEnabled());
}

void TestMainWindow::saveOfAnEmptiedYearWritesAnEmptyFile()
{
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({fault("01.03.2024", "08:00", "a")}));
    // The answer is queued before the click on Bdel, because the question is asked and answered
    // while that click is being handled.
    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    clickRow(window.grid(), 1);
    click(window.child("Bdel"));
    // Deleting the last record is a change like any other: the year counts as unsaved although it
    // has no records left.
    QVERIFY(window.unsaved());
    window.scripted.clear();
    click(window.child("Bsave"));
    QTRY_VERIFY(!window.unsaved());
    // The file has to remain, with a length of zero, and not be removed along with its last
    // record.
    QVERIFY(QFileInfo::exists("2024.dat"));
    QCOMPARE(readAllBytes("2024.dat"), QByteArray());
    QVERIFY(window.child("SEyear")->isEnabled());
    // The delivery follows (here it has no server to go to) and ends.
    QTRY_VERIFY(window.child("Bsave")->isEnabled());
}

// A save joins the window's records with those another program wrote meanwhile. Fault a is in both
// copies and must appear once; "there" comes only from the file and "added" only from the window.
// By date they sort to 12, 14 and 20 March.
void TestMainWindow::saveTellsWhatItKeptOfAnotherCopy()
{
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    const QByteArray there = fault("14.03.2024", "10:00", "there");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({a}));
    window.addFault("20.03.2024", "09:00");
    const QByteArray added("20.03.2024^09:00^^^^^^^");
    // Another program adds a fault to the file while the window has it open.
    QVERIFY(writeAllBytes("2024.dat", yearFileOf({a, there})));
    window.scripted.clear();
    click(window.child("Bsave"));
    QTRY_VERIFY(!window.unsaved());
    QCOMPARE(readAllBytes("2024.dat"), yearFileOf({a, there, added}));
    // The joined list has to reach the file, the records in memory and the grid alike; otherwise
    // the next save would start from a list without "there".
    QCOMPARE(window.widgets().records(), RecordList({a, there, added}));
    QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn),
             QStringList({"a", "there", ""}));
    // Waited for on its own, since the message may come after the unsaved mark has gone. The 1 at
    // the end of its text counts the single record taken from the other copy.
    QTRY_VERIFY(!window.scripted.calls.isEmpty());
    QCOMPARE(window.scripted.calls.first().kind, Dialogs::Kind::Warning);
    QCOMPARE(window.scripted.calls.first().text,
             QString("Файлът „2024.dat“ е бил променен от друга програма, след като е отворен "
                     "тук.\r\nДанните от двете копия са обединени. Запазени повреди от "
                     "другото копие: 1."));
}

void TestMainWindow::failedOpenKeepsTheYearHeld()
{
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({fault("01.03.2024", "08:00", "a")}));
    // A missing file would open as an empty year, as yearSelectorOpensEachYear shows. A folder of
    // that name exists but cannot be read, which is what makes this an error.
    QDir().mkdir("2025.dat"); // cannot be read as a file
    auto* year = window.child<QSpinBox>("SEyear");
    click(year, QPoint(10, year->height() / 2));
    QTest::keyClick(windowOf(year), Qt::Key_Up);
    // The error is reported while the key press is being handled, so nothing is awaited here.
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().kind, Dialogs::Kind::Error);
    QCOMPARE(window.scripted.calls.first().text,
             QString("Файлът „2025.dat“ не може да бъде прочетен: не е обикновен файл"));
    // The selector had already gone up to 2025 and must be set back, so that the year it shows is
    // the one whose records are held.
    QCOMPARE(year->value(), 2024);
    QCOMPARE(window.widgets().records().size(), 1);
    QCOMPARE(window.child<QTreeWidget>("TVData")->topLevelItem(0)->text(0), QString("2024"));
    QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn), QStringList({"a"}));
}

void TestMainWindow::failedSaveKeepsGridAndRecordsTogether()
{
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    const QByteArray b = fault("05.03.2024", "08:00", "b");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({a, b}));
    window.addFault("20.03.2024", "09:00");
    const QByteArray added("20.03.2024^09:00^^^^^^^");
    QFile::remove("2024.dat");
    QDir().mkdir("2024.dat"); // the save cannot replace a folder
    window.scripted.clear();
    click(window.child("Bsave"));
    QTRY_COMPARE(window.scripted.messages(),
                 QStringList{"Файлът „2024.dat“ не може да бъде прочетен: не е обикновен файл\r\n"
                             "Данните не са записани: файлът трябва да бъде прочетен преди записа, "
                             "за да не се загуби нищо от него."});
    QCOMPARE(window.widgets().records(), RecordList({a, b, added}));
    QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn), QStringList({"a", "b", ""}));
    QVERIFY(window.unsaved());
    // A click on the marker tries again.
    QDir().rmdir("2024.dat");
    click(window.child("Label17"));
    QTRY_VERIFY(!window.unsaved());
    QCOMPARE(readAllBytes("2024.dat"), yearFileOf({b, a, added}));
    QVERIFY(!window.unsaved());
}

void TestMainWindow::markerSavesOnLeftClickOnly()
{
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({a}));
    window.addFault("20.03.2024", "09:00");
    QWidget* marker = window.child("Label17");
    // Makes sure that no other widget covers the marker; otherwise the clicks below would land
    // elsewhere and the checks for "nothing happened" would prove nothing.
    QCOMPARE(widgetUnder(marker, centreOf(marker)), marker);

    click(marker, Qt::RightButton);
    click(marker, Qt::MiddleButton);
    // Pressed on the marker, released away from it: no click either.
    press(marker, centreOf(marker));
    // The marker is 20 high, so a point 40 below its centre lies outside it.
    release(marker, centreOf(marker) + QPoint(0, 40));
    QCOMPARE(readAllBytes("2024.dat"), yearFileOf({a}));
    QVERIFY(window.unsaved());

    click(marker, Qt::LeftButton);
    QTRY_VERIFY(!window.unsaved());
    QCOMPARE(readAllBytes("2024.dat"), yearFileOf({a, "20.03.2024^09:00^^^^^^^"}));
    QVERIFY(!window.unsaved());
}

void TestMainWindow::settingsPictureAsksOnLeftClickOnly()
{
    ShownWindow window(QDate(2024, 3, 15));
    // Drops whatever the start of the window recorded, so that the counts below are those of the
    // clicks alone.
    window.scripted.clear();
    QWidget* picture = window.child("ImageSet");
    QCOMPARE(widgetUnder(picture, centreOf(picture)), picture);
    click(picture, Qt::RightButton);
    QVERIFY(window.scripted.calls.isEmpty());
    click(picture, Qt::LeftButton);
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().call, ScriptedDialogs::Call::Password);
    QVERIFY(window.child("PanelSetings")->isHidden()); // the prompt was cancelled
}

// "closes" says whether the window goes away and "saved" whether the file is rewritten. Yes saves
// but keeps the window open, so no row has both set.
void TestMainWindow::closeQuestion_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Enter: Yes saves and stays") << true << Answer::Enter << false << true;
    QTest::newRow("Escape: No closes") << true << Answer::Escape << true << false;
    QTest::newRow("No clicked closes") << true << Answer::ClickNo << true << false;
    QTest::newRow("close box: stays, unsaved") << true << Answer::CloseBox << false << false;
    QTest::newRow("Yes with no records saves the empty year and stays")
        << false << Answer::Enter << false << true;
}

void TestMainWindow::closeQuestion()
{
    // The real boxes, closed and answered as a user does.
    QFETCH(bool, withRecords);
    QFETCH(Answer, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    QtDialogs dialogs(nullptr);
    const QByteArray a = fault("01.03.2024", "08:00", "a");
    const QByteArray b = fault("02.03.2024", "08:00", "b");
    // One fault is deleted in either case, which makes the year unsaved: a and b leave b, while a
    // alone leaves an empty year.
    const QList<QByteArray> lines = withRecords ? QList<QByteArray>{a, b} : QList<QByteArray>{a};
    ShownWindow window(QDate(2024, 3, 15), yearFileOf(lines), &dialogs);
    // Delete a fault: Enter answers the delete question Yes.
    QStringList asked;
    {
        // This helper lives only to the end of the block, so it answers the delete question and is
        // gone before the one for the close question is made.
        ModalAction<QMessageBox> user([&asked](QMessageBox* box) {
            asked.append(box->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        clickRow(window.grid(), 1);
        click(window.child("Bdel"));
    }
    QVERIFY(window.unsaved());

    ModalAction<QMessageBox> user([&](QMessageBox* box) {
        asked.append(box->text());
        answerBox(box, answer);
    });
    closeByCloseBox(&window.form());
    QCOMPARE(window.form().isVisible(), !closes);
    // The first text is the delete question and the second the close question. Further boxes may
    // follow, so the count is a minimum.
    QVERIFY(asked.size() >= 2);
    QCOMPARE(asked.at(1), CloseQuestion);
    if (saved) // the upload that follows has no server: wait until it has ended
        QTRY_VERIFY(window.child("Bsave")->isEnabled());
    const RecordList left = withRecords ? RecordList{b} : RecordList{};
    // Without a save the file must still hold the deleted fault, since a deletion changes only the
    // records in memory.
    QCOMPARE(readAllBytes("2024.dat"), saved ? yearFileOf(left) : yearFileOf(lines));
    // For Enter, saved is true, so nothing is left unsaved. For the close box both are false, so
    // the mark stays. For No the window has closed, and false is expected.
    QCOMPARE(window.unsaved(), !saved && !closes);
}

void TestMainWindow::deleteQuestionClosedDeletesNothing()
{
    QtDialogs dialogs(nullptr);
    const QList<QByteArray> lines = {fault("01.03.2024", "08:00", "a"),
                                     fault("02.03.2024", "08:00", "b")};
    ShownWindow window(QDate(2024, 3, 15), yearFileOf(lines), &dialogs);
    QString asked;
    ModalAction<QMessageBox> user([&asked](QMessageBox* box) {
        asked = box->text();
        closeByCloseBox(box);
    });
    clickRow(window.grid(), 1);
    click(window.child("Bdel"));
    // Proves that the question came up and was handled. Without it the checks below would also
    // pass if the click on Bdel had done nothing.
    QVERIFY(user.done());
    QCOMPARE(asked, QString("Данните за маркираната повреда ще бъдат изтрити.\r\nАко сте "
                            "съгласни това да стане, натиснете \"Yes\"."));
    QCOMPARE(window.widgets().records(), RecordList(lines));
    QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn), QStringList({"a", "b"}));
    QVERIFY(!window.unsaved());
}

void TestMainWindow::realBoxesOfEachKind()
{
    // The warning at a start without settings, a plain validation message and
    // a file error, each in its real box and closed by Enter.
    TestDir dir;
    const FixedToday today(QDate(2024, 3, 15));
    QDir().mkdir("2025.dat");
    // Set before the window is built, because every box is expected to carry the application's
    // name as its title.
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QList<QPair<QMessageBox::Icon, QString>> shown;
    ModalAction<QMessageBox> user([&shown](QMessageBox* box) {
        QCOMPARE(box->windowTitle(), QStringLiteral("Quendar"));
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        shown.append({box->icon(), box->text()});
        QTest::keyClick(box, Qt::Key_Return);
    });
    QtDialogs dialogs(nullptr);
    TForm1 form(dialogs);
    form.show();
    // The add button is enabled once the year is open, which comes after the warning at the start
    // has been closed.
    QTRY_VERIFY(child(form, "Badd")->isEnabled());

    click(child(form, "Badd"));
    // The new entry is saved just as it opened, without a date, which brings up the validation
    // message.
    click(child(form, "btn_save"));
    auto* year = child<QSpinBox>(form, "SEyear");
    click(year, QPoint(10, year->height() / 2));
    QTest::keyClick(windowOf(year), Qt::Key_Up);

    using Box = QPair<QMessageBox::Icon, QString>;
    // The list is compared in order, so it also fixes which box came first and that there was no
    // fourth. Each kind has its own icon: a warning, none for the plain message, and critical for
    // the file error.
    QCOMPARE(
        shown,
        (QList<Box>{{QMessageBox::Warning, QStringLiteral("Програмата не е настроена за работа.\r\n"
                                                          "Моля извършете нужните настройки.")},
                    {QMessageBox::NoIcon, QStringLiteral("Датата на завеждане на повредата не е "
                                                         "попълнена коректно.")},
                    {QMessageBox::Critical, QStringLiteral("Файлът „2025.dat“ не може да бъде "
                                                           "прочетен: не е обикновен файл")}}));
}

void TestMainWindow::openingWhileUnsavedIsRefused()
{
    ShownWindow window(QDate(2024, 3, 15), yearFileOf({fault("01.03.2024", "08:00", "a")}));
    window.addFault("02.03.2024", "09:00");
    window.scripted.clear();
    click(window.child("Bopen"));
    QCOMPARE(
        window.scripted.messages(),
        QStringList({"Преди да отворите данните за друга година, съхранете тези за текущата."}));
    // The refused opening leaves both records in place, the one from the file and the unsaved one.
    QCOMPARE(window.widgets().records().size(), 2);
}

void TestMainWindow::panelsCanBeDragged()
{
    ShownWindow window(QDate(2024, 3, 15));
    click(window.child("Badd"));
    QWidget* panel = window.child("panel_Detaili");
    QVERIFY(panel->isVisible());
    const QPoint start = panel->pos();
    // The panel is 489 wide, so x = 480 is 9 from its right edge. Grabbed there, it can be pulled
    // 300 to the left while the pointer stays inside the window; from x = 128, where layout has
    // it, its left edge would go to -172.
    const QPoint grab(480, 5); // free surface near the right edge
    QCOMPARE(widgetUnder(panel, grab), panel);
    // The pointer's way in the window's coordinates.
    QWindow* w = windowOf(panel);
    const QPoint from = inWindow(panel, grab);
    const QPoint to = from + QPoint(-300, 20);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    QCOMPARE(panel->pos(), start + QPoint(-300, 20)); // the grabbed point stays under the pointer
    QCOMPARE(inWindow(panel, grab), to);
    // Released: the panel no longer follows the pointer.
    QTest::mouseMove(w, to + QPoint(10, 10));
    QCOMPARE(panel->pos(), start + QPoint(-300, 20));
}

// Supplies main() with a QApplication. The moc output is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
