// The window's print and PDF: the PDF of the listed faults in the grid's
// order (after a heading sort too), the print preview printing the same
// pages, the window waiting while the PDF is written, and the keys that
// press the window's buttons.
#include "browse/GridModel.h"
#include "common/MonthNames.h"
#include "gui/TForm1.h"
#include "support/FrontDoor.h"
#include "support/ShownWindow.h"

#include "PdfText.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Pins the month the window lists to March 2010, matching the title below and the rows of
// marchYear().
const QDate Today(2010, 3, 15);
const QString March = QStringLiteral("Повреди за месец Март 2010 г.");
const QString Saved = QStringLiteral("Данните са записани в PDF файл.");

QByteArray marchYear()
{
    QByteArray bytes;
    const QStringList descriptions = {QStringLiteral("Б повреда Ж1"),
                                      QStringLiteral("В повреда Ж2"),
                                      QStringLiteral("А повреда Ж3")};
    for (int k = 0; k < descriptions.size(); ++k)
        bytes += faultLine({QStringLiteral("0%1.03.2010").arg(k + 1),
                            QStringLiteral("08:00"),
                            descriptions[k],
                            {},
                            {},
                            {},
                            QStringLiteral("Петров")}) +
                 "\r\n";
    bytes += faultLine({QStringLiteral("01.02.2010"), QStringLiteral("08:00"),
                        QStringLiteral("Февруари Ж4")}) +
             "\r\n";
    return bytes;
}

// True when each mark occurs exactly once and after the one before it; an empty list is in order.
bool inOrder(const QString& text, const QStringList& marks)
{
    // Starting at -1 lets a mark at position 0 pass, while a missing mark, also -1, fails the test
    // below.
    qsizetype previous = -1;
    for (const QString& mark : marks) {
        const qsizetype at = text.indexOf(mark);
        // Counting as well as comparing catches a fault printed twice, which indexOf() alone would
        // overlook.
        if (at <= previous || text.count(mark) != 1)
            return false;
        previous = at;
    }
    return true;
}

} // namespace

class tst_Bprint final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfFollowsTheSortedGrid();
    void previewPrintsTheListedFaults();
    void windowWaitsForThePdf();
    void keysPressTheButtons();
    void deleteInAnEntryStaysTheEntrys();
    void statisticsPrintTheFigures_data();
    void statisticsPrintTheFigures();
};

// A skip in initTestCase skips the whole class, so a machine without the tools reports that and
// not failures.
void tst_Bprint::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed");
}

void tst_Bprint::pdfFollowsTheSortedGrid()
{
    TestDir dir;
    ShownWindow window(Today, marchYear());
    frontdoor::clickHeading(window.grid(), GridModel::DescriptionColumn);
    window.scripted.fileNames.enqueue(QStringLiteral("март")); // no extension
    frontdoor::click(window.child(QStringLiteral("Bpdf")));
    QTRY_COMPARE_WITH_TIMEOUT(window.scripted.messages(), QStringList{Saved}, 20000);
    QCOMPARE(window.scripted.lastFilter, QStringLiteral("PDF (*.pdf)"));

    const QString text = pdfPages(QStringLiteral("март.pdf")).join('\f');
    QVERIFY2(inOrder(text, {QStringLiteral("Ж3"), QStringLiteral("Ж1"), QStringLiteral("Ж2")}),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Ж4")));
    QCOMPARE(pdfInfo(QStringLiteral("март.pdf")).value(QStringLiteral("Title")), March);

    // The same name again: the question names the file; No keeps it.
    window.scripted.fileNames.enqueue(QStringLiteral("март.pdf"));
    window.scripted.clear();
    frontdoor::click(window.child(QStringLiteral("Bpdf")));
    QCOMPARE(
        window.scripted.messages(),
        QStringList{QStringLiteral("Файлът \"март.pdf\" вече съществува.\r\nДа бъде ли заменен?")});
    QCOMPARE(window.scripted.lastOfferedFileName, QStringLiteral("март.pdf"));
}

void tst_Bprint::previewPrintsTheListedFaults()
{
    TestDir dir;
    ShownWindow window(Today, marchYear());
    window.scripted.printTo = dir.filePath(QStringLiteral("printed.pdf"));
    frontdoor::click(window.child(QStringLiteral("Bprint")));
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().call, ScriptedDialogs::Call::PrintPreview);
    QCOMPARE(window.scripted.calls.first().text, March);
    const QStringList pages = pdfPages(window.scripted.printTo);
    QCOMPARE(pages.size(), 1);
    QVERIFY(
        inOrder(pages.first(), {QStringLiteral("Ж1"), QStringLiteral("Ж2"), QStringLiteral("Ж3")}));
    QVERIFY(pages.first().contains(QStringLiteral("стр. 1 от 1")));
    QVERIFY(pages.first().contains(QStringLiteral("Отсрещна централа")));
}

void tst_Bprint::windowWaitsForThePdf()
{
    TestDir dir;
    // Enough faults that the PDF takes a while.
    QByteArray bytes;
    // All share one March date, so the month's list holds all 3000 of them.
    for (int k = 0; k < 3000; ++k)
        bytes += faultLine({QStringLiteral("05.03.2010"), QStringLiteral("08:00"),
                            QStringLiteral("повреда %1").arg(k)}) +
                 "\r\n";
    ShownWindow window(Today, bytes);
    window.scripted.fileNames.enqueue(QStringLiteral("голям.pdf"));
    frontdoor::click(window.child(QStringLiteral("Bpdf")));
    // These checks come straight after the click, while the PDF is still being written: the form
    // is locked and the progress group shows.
    QVERIFY(!window.form().isEnabled());
    QVERIFY(window.child(QStringLiteral("GBsave"))->isVisible());
    // close() returns false when the window refuses the close event.
    QVERIFY(!window.form().close()); // the close box waits
    QTRY_COMPARE_WITH_TIMEOUT(window.scripted.messages(), QStringList{Saved}, 120000);
    QVERIFY(window.form().isEnabled());
    QVERIFY(!window.child(QStringLiteral("GBsave"))->isVisible());
    QVERIFY(QFileInfo(QStringLiteral("голям.pdf")).size() > 0);
}

void tst_Bprint::keysPressTheButtons()
{
    TestDir dir;
    ShownWindow window(Today, marchYear());
    QTableView& grid = window.grid();
    frontdoor::clickRow(grid, 0);
    grid.setFocus();

    // Enter opens the row's fault, as a double click does.
    QTest::keyClick(&grid, Qt::Key_Return);
    QWidget* panel = window.child(QStringLiteral("panel_Detaili"));
    QVERIFY(panel->isVisible());
    frontdoor::click(window.child(QStringLiteral("btn_close")));
    QVERIFY(!panel->isVisible());

    // Insert and Ctrl+N open the panel on a new fault.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)}) {
        grid.setFocus();
        QTest::keySequence(&window.form(), keys);
        QVERIFY2(panel->isVisible(), qPrintable(keys.toString()));
        QCOMPARE(window.child<QLineEdit>(QStringLiteral("ed_inHM"))->text(), QString());
        frontdoor::click(window.child(QStringLiteral("btn_close")));
    }

    // Delete on the grid asks as Изтрий does; Yes deletes.
    frontdoor::clickRow(grid, 1);
    grid.setFocus();
    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().call, ScriptedDialogs::Call::Question);
    QTRY_COMPARE(window.grid().model()->index(2, GridModel::DescriptionColumn).data().toString(),
                 QString());

    // Ctrl+P opens the preview; Ctrl+E and the PDF's button ask for a name.
    window.scripted.clear();
    QTest::keySequence(&window.form(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QTest::keySequence(&window.form(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(window.scripted.calls.size(), 2);
    QCOMPARE(window.scripted.calls.at(0).call, ScriptedDialogs::Call::PrintPreview);
    QCOMPARE(window.scripted.calls.at(1).call, ScriptedDialogs::Call::SaveFileName);
    QCOMPARE(window.scripted.lastFilter, QStringLiteral("Excel files (*.xlsx)"));

    // Every button names its key.
    for (const char* name : {"Badd", "Bdel", "Bsave", "Bexport", "Bprint"})
        QVERIFY2(
            window.child(QString::fromLatin1(name))
                ->toolTip()
                .contains(QRegularExpression(QStringLiteral("\\((Ctrl\\+[A-Z]|Insert|Delete)"))),
            name);
}

// Keys that act on the grid or the window must stay ordinary editing keys while an entry of the
// panel has the focus.
void tst_Bprint::deleteInAnEntryStaysTheEntrys()
{
    TestDir dir;
    ShownWindow window(Today, marchYear());
    frontdoor::doubleClickRow(window.grid(), 0);
    auto* side = window.child<QLineEdit>(QStringLiteral("ed_atc"));
    QCOMPARE(side->text(), QStringLiteral("Петров"));
    side->setFocus();
    // Delete removes the character after the cursor, so at position 0 it takes the first letter;
    // at the end it would change nothing.
    side->setCursorPosition(0);
    QTest::keyClick(side, Qt::Key_Delete);
    QCOMPARE(side->text(), QStringLiteral("етров"));
    // Insert and Ctrl+N in the panel open no new fault over the one shown.
    QTest::keyClick(side, Qt::Key_Insert);
    QTest::keySequence(side, QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(side->text(), QStringLiteral("етров"));
    // No question was asked, so Delete did not reach the fault itself.
    QVERIFY(window.scripted.calls.isEmpty());
}

namespace {

// Faults with causes and repair times: March's median is 2 h, February's 45 min.
QByteArray figuresYear()
{
    const QList<QStringList> faults = {
        {"01.03.2010", "08:00", "Шум", "01.03.2010", "10:00", "Влага в кабела"},
        {"02.03.2010", "09:00", "Няма сигнал", "03.03.2010", "09:30", "Влага в кабела"},
        {"05.02.2010", "08:00", "Бавна линия", "05.02.2010", "08:45", "Предпазител"},
        {"10.03.2010", "08:00", "Отпаднал поток"},
    };
    QByteArray bytes;
    for (const QStringList& fault : faults)
        bytes += faultLine(fault) + "\r\n";
    return bytes;
}

void chooseStatistics(ShownWindow& window)
{
    auto* tree = window.child<QTreeWidget>(QStringLiteral("TVData"));
    QTreeWidgetItem* node = tree->topLevelItem(tree->topLevelItemCount() - 1);
    tree->scrollToItem(node);
    frontdoor::click(tree->viewport(), tree->visualItemRect(node).center());
    QTRY_COMPARE(window.heading(), QStringLiteral("Статистика за 2010 г."));
}

} // namespace

// Печат and PDF on the statistics node: A4 landscape pages with the heading,
// the table of the months, the chart and the most frequent causes.
void tst_Bprint::statisticsPrintTheFigures_data()
{
    QTest::addColumn<bool>("preview"); // else the PDF
    QTest::newRow("PDF") << false;
    QTest::newRow("printed from the preview") << true;
}

void tst_Bprint::statisticsPrintTheFigures()
{
    QFETCH(bool, preview);
    TestDir dir;
    ShownWindow window(Today, figuresYear());
    chooseStatistics(window);
    const QString heading = QStringLiteral("Статистика за 2010 г.");
    const QString pdf = dir.filePath(QStringLiteral("статистика.pdf"));
    if (preview) {
        window.scripted.printTo = pdf;
        frontdoor::click(window.child(QStringLiteral("Bprint")));
        QCOMPARE(window.scripted.calls.size(), 1);
        QCOMPARE(window.scripted.calls.first().text, heading);
    } else {
        window.scripted.fileNames.enqueue(pdf);
        frontdoor::click(window.child(QStringLiteral("Bpdf")));
        QCOMPARE(window.scripted.messages(), QStringList{Saved});
        QCOMPARE(pdfInfo(pdf).value(QStringLiteral("Title")), heading);
    }
    const QMap<QString, QString> info = pdfInfo(pdf);
    QCOMPARE(info.value(QStringLiteral("Page size")), QStringLiteral("842 x 595 pts (A4)"));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(heading), qPrintable(pages[p]));
        QVERIFY(pages[p].contains(QStringLiteral("стр. %1 от 2").arg(p + 1)));
    }
    // The table: every month, the year, the counts and the repair times.
    const QString& table = pages[0];
    QStringList marks = MonthNames();
    marks << QStringLiteral("Общо");
    QVERIFY2(inOrder(table, marks), qPrintable(table));
    for (const char* figure :
         {"Съобщени", "Неотстранени", "медиана", "Най-дълго", "2 ч 00 мин", "0 ч 45 мин", "50,0 %"})
        QVERIFY2(table.contains(QString::fromUtf8(figure)), figure);
    // The chart (its title, legend and months) beside the causes.
    const QString& lower = pages[1];
    for (const char* mark : {"Повреди по месеци", "80 % (часове)", "XII", "Най-чести причини",
                             "Влага в кабела", "Предпазител"})
        QVERIFY2(lower.contains(QString::fromUtf8(mark)), qPrintable(lower));
    QVERIFY(!table.contains(QStringLiteral("Най-чести причини")));
}

QTEST_MAIN(tst_Bprint)
#include "tst_bprint.moc"
