/*
 * Drives the main window from its first showing through choosing periods, changing the year,
 * saving, closing and dragging a panel, and checks records, grid, files and dialogs against each
 * other. Most tests make a TestDir first and then a ShownForm, which fixes the date, writes the
 * files and shows the window. The grid is filled some time after a period is selected, so tests
 * wait with QTRY_COMPARE before they read it. An unsaved edit is imitated by showing Label17 and
 * disabling SEyear. ScriptedDialogs records every message and supplies queued answers.
 */
#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "browse/MonthNames.h"
#include "browse/Period.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "utils/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QGroupBox>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds one record whose fields each end in "^": date, time and text, then three empty fields,
// "side" as the seventh and an empty eighth.
QByteArray fault(const char* date, const char* time, const char* text)
{
    return QByteArray(date) + '^' + time + '^' + text + "^^^^side^^";
}

// Every line gets its CRLF, the last one too, which is also the form expected of a saved file. An
// empty list gives a null array, which ShownForm takes to mean no file.
QByteArray yearFile(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A window shown on 15.03.2024 with the given 2024 file, once its grid is loaded.
struct ShownForm {
    // Declared before form and so destroyed after it: the window is built on a reference to these
    // dialogs.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // The order matters: date, year file and settings must be in place before the window is built
    // and shown, because the first showing opens the current year.
    explicit ShownForm(const QByteArray& file2024 = {})
    {
        Clock::setFixedToday(QDate(2024, 3, 15));
        // A null array means no file at all; an empty but non-null one would still create a file
        // of zero bytes.
        if (!file2024.isNull())
            writeAllBytes("2024.dat", file2024);
        writeEmptySettings();
        form = std::make_unique<TForm1>(dialogs, QStringList{});
        form->show();
    }
    GridModel* grid() const { return form->grid(); }
    // Selects a month or year node by its text and waits for the matching heading, since the grid
    // follows the selection with a delay. A failed check here leaves only this helper, so the
    // calling test runs on, already marked as failed.
    void select(const QString& nodeText)
    {
        const auto items = form->TVData->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        form->TVData->setCurrentItem(items.first());
        QTRY_COMPARE(form->Label2->text(), periodHeading(monthNumberOf(nodeText), form->SEyear->text()));
    }
    // Rows count from 1, and reading stops at the last filled one, so the blank rows that pad the
    // grid do not appear in the result.
    QStringList column(int c) const
    {
        QStringList cells;
        for (int r = 1; r <= grid()->filledRows(); ++r)
            cells << grid()->cell(r, c);
        return cells;
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void layout_data();
    void layout();
    void windowFollowsScreenHeight();
    void firstShowingOpensCurrentYearAndMonth();
    void periodsListTheirFaults();
    void rowCounts_data();
    void rowCounts();
    void yearSelectorOpensEachYear();
    void saveSortsAndReloads();
    void saveWithNoRecordsDoesNothing();
    void failedOpenKeepsTheYearHeld();
    void failedSaveKeepsGridAndRecordsTogether();
    void closeQuestion_data();
    void closeQuestion();
    void openingWhileUnsavedIsRefused();
    void panelsCanBeDragged();
};

// The fixed date is global state. Clearing it after each test, passed or failed, keeps it from
// reaching the next one.
void TestMainWindow::cleanup()
{
    Clock::setFixedToday(std::nullopt);
}

// The text column is empty for widgets whose text is not checked. Geometry is relative to the
// widget's own parent, so Gauge1 at 15, 18 is not a position in the window.
void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("ImageSet") << "ImageSet" << QRect(520, 4, 32, 32) << "";
    QTest::newRow("Label17") << "Label17" << QRect(312, 40, 270, 20) << "Файлът с данни не е съхранен!";
    QTest::newRow("TVData") << "TVData" << QRect(12, 8, 189, 185) << "";
    QTest::newRow("Badd") << "Badd" << QRect(537, 176, 131, 20) << "Прибави нова повреда";
    QTest::newRow("Bdel") << "Bdel" << QRect(681, 176, 60, 20) << "Изтрий";
    QTest::newRow("SEyear") << "SEyear" << QRect(220, 9, 61, 22) << "";
    QTest::newRow("Bopen") << "Bopen" << QRect(308, 11, 60, 20) << "Отвори";
    QTest::newRow("PanelSetings") << "PanelSetings" << QRect(192, 200, 449, 161) << "";
    QTest::newRow("Bsave") << "Bsave" << QRect(375, 11, 60, 20) << "Запази";
    QTest::newRow("Bexport") << "Bexport" << QRect(445, 11, 60, 20) << "Експорт";
    QTest::newRow("GBsave") << "GBsave" << QRect(210, 70, 542, 44) << "";
    QTest::newRow("Gauge1") << "Gauge1" << QRect(15, 18, 100, 15) << "";
    QTest::newRow("panel_Detaili") << "panel_Detaili" << QRect(128, 56, 489, 377) << "";
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TestDir dir;
    writeEmptySettings();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {});
    // Widgets are found by object name, so renaming one breaks its row here even if its place
    // stays the same.
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    // A button's text is compared in every case, a label's only when the row gives one.
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    if (auto* label = qobject_cast<QLabel*>(widget); label && !text.isEmpty())
        QCOMPARE(label->text(), text);

    QCOMPARE(form.windowTitle(), TForm1::title());
    QCOMPARE(form.width(), 764);
    // The window is never shown in this test, so isVisible() would be false for every child and
    // prove nothing; isHidden() tells which ones were hidden on purpose.
    QVERIFY(form.Label17->isHidden());
    QVERIFY(form.GBsave->isHidden() && form.PanelSetings->isHidden() && form.panel_Detaili->isHidden());
    for (QPushButton* b : {form.Bsave, form.Bexport, form.Badd, form.Bdel})
        QVERIFY(!b->isEnabled());
    QCOMPARE(form.SEyear->minimum(), 1990);
    QCOMPARE(form.SEyear->maximum(), 2100);
    QVERIFY(form.SGData->isColumnHidden(GridModel::IndexColumn));
    QCOMPARE(form.SGData->columnWidth(2), 240);
    QCOMPARE(form.Label15->text(), QString("Отсрещна страна.\r\nИме на техник,\r\nтелефон и т.н."));
}

void TestMainWindow::windowFollowsScreenHeight()
{
    QCOMPARE(windowHeightForScreen(768), 738);
    QCOMPARE(gridHeightForScreen(768), 490);
}

void TestMainWindow::firstShowingOpensCurrentYearAndMonth()
{
    TestDir dir;
    Clock::setFixedToday(QDate(2024, 3, 15));
    writeEmptySettings();
    ScriptedDialogs dialogs;
    writeAllBytes("2024.dat", yearFile({fault("05.03.2024", "10:00", "a"), fault("06.04.2024", "11:00", "b"),
                                        fault("07.03.2024", "12:00", "c")}));
    TForm1 form(dialogs, {});
    // The constructor already sets the year from the clock, but the records wait for show().
    QCOMPARE(form.SEyear->value(), 2024);
    QVERIFY(form.Records.isEmpty()); // nothing opens before the first showing
    form.show();
    // No wait is needed here: the file is read and the month selected during show(). Only the
    // heading and the grid come later.
    QCOMPARE(form.Records.size(), 3);
    QCOMPARE(form.TVData->currentItem()->text(0), QString("Март"));
    QCOMPARE(form.TVData->topLevelItem(0)->text(0), QString("2024"));
    QCOMPARE(form.TVData->topLevelItem(0)->childCount(), 12);
    QTRY_COMPARE(form.Label2->text(), QString("Повреди за месец Март 2024 г."));
    // Of the three records two are dated in March; the April one stays in Records without a row.
    QCOMPARE(form.grid()->filledRows(), 2);
    QCOMPARE(form.currentGridRow(), 2); // the last filled row
    QVERIFY(form.Bsave->isEnabled() && form.Bexport->isEnabled() && form.Badd->isEnabled());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestMainWindow::periodsListTheirFaults()
{
    TestDir dir;
    QList<QByteArray> lines;
    // Records 0, 3 and 7 fall in March and the other five in May, so a month's rows are not
    // neighbours in the list.
    for (int i = 0; i < 8; ++i)
        lines << fault(i == 0 || i == 3 || i == 7 ? "01.03.2024" : "01.05.2024", "08:00", "x");
    ShownForm shown(yearFile(lines));
    // The index column holds the position in Records, not in the month, while the number column
    // simply counts the rows shown: 0, 3, 7 against 1, 2, 3.
    QTRY_COMPARE(shown.column(GridModel::IndexColumn), QStringList({"0", "3", "7"}));
    QCOMPARE(shown.column(GridModel::NumberColumn), QStringList({"1", "2", "3"}));

    shown.select("2024");
    QCOMPARE(shown.form->Label2->text(), QString("Повреди за 2024 г."));
    QCOMPARE(shown.grid()->filledRows(), 8);
    QCOMPARE(shown.column(GridModel::IndexColumn).first(), QString("0"));
    QCOMPARE(shown.column(GridModel::IndexColumn).last(), QString("7"));

    shown.select("Юни");
    // An empty month still has its 31 rows, and the current row is 1 although nothing is filled.
    QCOMPARE(shown.grid()->filledRows(), 0);
    QCOMPARE(shown.grid()->RowCount(), 31);
    QCOMPARE(shown.form->currentGridRow(), 1);
}

// Up to 27 faults the grid keeps 31 rows; from 28 on it has one more than the faults. The count
// therefore drops from 31 to 29 between 27 and 28 before it grows again.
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
    TestDir dir;
    QList<QByteArray> lines(faults, fault("02.03.2024", "08:00", "x"));
    // One fault in another month gives the test a short period to switch to after the long one.
    lines << fault("02.04.2024", "08:00", "april");
    ShownForm shown(yearFile(lines));
    QTRY_COMPARE(shown.grid()->filledRows(), faults);
    QCOMPARE(shown.grid()->RowCount(), rowCount);
    QCOMPARE(shown.form->currentGridRow(), faults);
    // A month with few faults brings the row count back to 31.
    shown.select("Април");
    QCOMPARE(shown.grid()->RowCount(), 31);
}

void TestMainWindow::yearSelectorOpensEachYear()
{
    TestDir dir;
    writeAllBytes("2023.dat", yearFile({fault("01.03.2023", "08:00", "old")}));
    ShownForm shown(yearFile({fault("01.03.2024", "08:00", "a"), fault("02.03.2024", "08:00", "b")}));
    QTRY_COMPARE(shown.grid()->filledRows(), 2);
    // The selector opens the year at once, so Records and the tree can be compared without
    // waiting. March stays the selected month, as the heading below shows.
    shown.form->SEyear->stepBy(-1);
    QCOMPARE(shown.form->Records, RecordList({fault("01.03.2023", "08:00", "old")}));
    QCOMPARE(shown.form->TVData->topLevelItem(0)->text(0), QString("2023"));
    QTRY_COMPARE(shown.form->Label2->text(), QString("Повреди за месец Март 2023 г."));
    shown.form->SEyear->stepBy(-1); // no file: the year opens empty, no file is made
    QVERIFY(shown.form->Records.isEmpty());
    QVERIFY(!QFile::exists("2022.dat"));
    QVERIFY(shown.dialogs.calls.isEmpty());
}

void TestMainWindow::saveSortsAndReloads()
{
    TestDir dir;
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    const QByteArray b = fault("05.03.2024", "08:00", "b");
    const QByteArray c = fault("01.03.2024", "08:00", "c");
    // The file is deliberately in reverse date order, 12, 5 and 1 March, so that loading alone
    // cannot produce the order expected after saving.
    ShownForm shown(yearFile({a, b, c}));
    QTRY_COMPARE(shown.grid()->filledRows(), 3);
    shown.form->Label17->show(); // as after an edit
    shown.form->SEyear->setEnabled(false);
    // Row 2 holds b both before the save, in a, b, c, and after it, in c, b, a; the current row
    // must still be 2 at the end.
    shown.form->setCurrentGridRow(2);
    QTest::mouseClick(shown.form->Bsave, Qt::LeftButton);
    // File, Records and grid are compared straight after the click, so saving has to refresh all
    // three before it returns.
    QCOMPARE(readAllBytes("2024.dat"), yearFile({c, b, a}));
    QCOMPARE(shown.form->Records, RecordList({c, b, a}));
    // The grid shows the sorted list, with the indexes of that list.
    QCOMPARE(shown.column(GridModel::DescriptionColumn), QStringList({"c", "b", "a"}));
    QCOMPARE(shown.column(GridModel::IndexColumn), QStringList({"0", "1", "2"}));
    QCOMPARE(shown.form->currentGridRow(), 2);
    QVERIFY(shown.form->Label17->isHidden());
    QVERIFY(shown.form->SEyear->isEnabled());
}

// Without a year file Records is empty. Saving then writes nothing, shows no message and leaves
// the unsaved marker visible.
void TestMainWindow::saveWithNoRecordsDoesNothing()
{
    TestDir dir;
    ShownForm shown;
    shown.form->Label17->show();
    shown.form->SEyear->setEnabled(false);
    QTest::mouseClick(shown.form->Bsave, Qt::LeftButton);
    QVERIFY(!QFile::exists("2024.dat"));
    QVERIFY(!shown.form->Label17->isHidden());
    QVERIFY(shown.dialogs.calls.isEmpty());
}

void TestMainWindow::failedOpenKeepsTheYearHeld()
{
    TestDir dir;
    QDir().mkdir("2025.dat"); // cannot be read as a file
    ShownForm shown(yearFile({fault("01.03.2024", "08:00", "a")}));
    QTRY_COMPARE(shown.grid()->filledRows(), 1);
    // Stepping to 2025 fails on the folder. One error naming the file is expected, and the
    // selector goes back to 2024 so that it agrees with the records and the tree, which were not
    // replaced.
    shown.form->SEyear->stepBy(1);
    QCOMPARE(shown.dialogs.calls.size(), 1);
    QCOMPARE(shown.dialogs.calls.first().kind, Dialogs::Kind::Error);
    QVERIFY(shown.dialogs.calls.first().text.contains("2025.dat"));
    QCOMPARE(shown.form->SEyear->value(), 2024);
    QCOMPARE(shown.form->Records.size(), 1);
    QCOMPARE(shown.form->TVData->topLevelItem(0)->text(0), QString("2024"));
}

void TestMainWindow::failedSaveKeepsGridAndRecordsTogether()
{
    TestDir dir;
    // a is dated after b, so a list that stayed sorted after the failed save would show as b, a.
    const QByteArray a = fault("12.03.2024", "08:00", "a");
    const QByteArray b = fault("05.03.2024", "08:00", "b");
    ShownForm shown(yearFile({a, b}));
    QTRY_COMPARE(shown.grid()->filledRows(), 2);
    // The year is already loaded, so the file can go; its name must be free before a folder can
    // take it.
    QFile::remove("2024.dat");
    QDir().mkdir("2024.dat"); // the save cannot replace a folder
    shown.form->Label17->show();
    shown.form->SEyear->setEnabled(false);
    QTest::mouseClick(shown.form->Bsave, Qt::LeftButton);
    QCOMPARE(shown.dialogs.calls.size(), 1);
    QVERIFY(shown.dialogs.calls.first().text.contains("2024.dat"));
    // Grid rows refer to records by index, so both must keep the old order together. If only one
    // were sorted, a row would point to another fault.
    QCOMPARE(shown.form->Records, RecordList({a, b}));
    QCOMPARE(shown.column(GridModel::DescriptionColumn), QStringList({"a", "b"}));
    QVERIFY(!shown.form->Label17->isHidden());
    // A click on the marker tries again.
    QDir().rmdir("2024.dat");
    // With the folder gone the same save succeeds: b, a reaches the file in date order and the
    // marker disappears.
    QTest::mouseClick(shown.form->Label17, Qt::LeftButton);
    QCOMPARE(readAllBytes("2024.dat"), yearFile({b, a}));
    QVERIFY(shown.form->Label17->isHidden());
}

// Only No closes the window. Yes saves and leaves it open, and with no records it stays open
// without making a file.
void TestMainWindow::closeQuestion_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves and stays") << true << int(Dialogs::Answer::Yes) << false << true;
    QTest::newRow("no closes") << true << int(Dialogs::Answer::No) << true << false;
    QTest::newRow("box closed stays") << true << int(Dialogs::Answer::Closed) << false << false;
    QTest::newRow("yes with no records stays") << false << int(Dialogs::Answer::Yes) << false << false;
}

void TestMainWindow::closeQuestion()
{
    QFETCH(bool, withRecords);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    TestDir dir;
    // The null array makes ShownForm write no file, so the window opens with no records.
    ShownForm shown(withRecords ? yearFile({fault("01.03.2024", "08:00", "a")}) : QByteArray());
    shown.form->Label17->show();
    shown.form->SEyear->setEnabled(false);
    // Removed once its records are loaded, so a 2024.dat found at the end can only come from a
    // save during close().
    QFile::remove("2024.dat");
    // The question is asked inside close(), so its answer has to be queued beforehand.
    shown.dialogs.answers.enqueue(Dialogs::Answer(answer));
    QCOMPARE(shown.form->close(), closes);
    QCOMPARE(shown.dialogs.calls.size(), 1);
    QCOMPARE(shown.dialogs.calls.first().text,
             QString("Данните не се съхранени локално и в сървъра.\r\nЗа да го направите, натиснете \"Yes\"."));
    QCOMPARE(QFile::exists("2024.dat"), saved);
}

void TestMainWindow::openingWhileUnsavedIsRefused()
{
    TestDir dir;
    ShownForm shown(yearFile({fault("01.03.2024", "08:00", "a")}));
    shown.form->Label17->show();
    shown.form->SEyear->setEnabled(false);
    // Makes Records differ from the file, which holds one record. A count of 2 at the end shows
    // that the refused opening did not reload it.
    shown.form->Records.append("changed^");
    QTest::mouseClick(shown.form->Bopen, Qt::LeftButton);
    QCOMPARE(shown.dialogs.messages(),
             QStringList({"Преди да отворите данните за друга година, съхранете тези за текущата."}));
    QCOMPARE(shown.form->Records.size(), 2);
}

void TestMainWindow::panelsCanBeDragged()
{
    TestDir dir;
    ShownForm shown;
    QWidget* panel = shown.form->panel_Detaili;
    // The panel starts hidden and has to be shown before it can be dragged.
    panel->show();
    const QPoint start = panel->pos();
    const QPoint grab(480, 5); // free surface near the right edge
    // The point must lie on the panel itself, not on one of its children, since the drag is to
    // start from the bare surface.
    QVERIFY(!panel->childAt(grab));
    QTest::mousePress(panel, Qt::LeftButton, {}, grab);
    // Built by hand so that the move carries the left button as held, which marks it as part of a
    // drag. Its global position is left at 0, 0, so the distance has to come from the local one.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(-300, 20)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grab + QPoint(-300, 20));
    // From the 128, 56 of the layout test the panel arrives at -172, 76: its left part lies
    // outside the window and is not pushed back.
    QCOMPARE(panel->pos(), start + QPoint(-300, 20)); // may leave the window
    QVERIFY(!shown.form->Dragging);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
