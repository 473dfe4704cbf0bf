// The window's print and PDF: the PDF of the listed faults in the grid's
// order (after a heading sort too), the print preview printing the same
// pages, the window waiting while the PDF is written, and the keys that
// press the window's buttons.
#include "browse/GridModel.h"
#include "gui/TForm1.h"
#include "support/FrontDoor.h"
#include "support/ShownWindow.h"

#include "PdfText.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

namespace {

// Pins the month the window lists to March 2010, matching the title below and the rows of
// marchYear().
const QDate Today(2010, 3, 15);
const QString March = QStringLiteral("Повреди за месец Март 2010 г.");
const QString Saved = QStringLiteral("Данните са записани в PDF файл.");

// Three March faults whose dates run Ж1, Ж2, Ж3 while their first letters Б, В, А sort them Ж3,
// Ж1, Ж2, so the two orders cannot be confused. The marks are short enough to survive the PDF's
// line layout.
QByteArray marchYear()
{
    QByteArray bytes;
    const QStringList descriptions = {QStringLiteral("Б повреда Ж1"), QStringLiteral("В повреда Ж2"),
                                      QStringLiteral("А повреда Ж3")};
    // The leading zero is fixed in the pattern, so k = 0 gives 01.03.2010; this holds for up to
    // nine descriptions.
    for (int k = 0; k < descriptions.size(); ++k)
        bytes += faultLine({QStringLiteral("0%1.03.2010").arg(k + 1), QStringLiteral("08:00"),
                            descriptions[k], {}, {}, {}, QStringLiteral("Петров")}) +
                 "\r\n";
    // A fault from another month, there to be absent from the output.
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
    // Sorting through the heading comes before the export, which must follow the order the grid
    // shows at that moment.
    frontdoor::clickHeading(window.grid(), GridModel::DescriptionColumn);
    // The file is read back below as март.pdf, so the extension has to be added on the way.
    window.scripted.fileNames.enqueue(QStringLiteral("март")); // no extension
    frontdoor::click(window.child(QStringLiteral("Bpdf")));
    // The PDF is written after the click has returned, so the message is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(window.scripted.messages(), QStringList{Saved}, 20000);
    QCOMPARE(window.scripted.lastFilter, QStringLiteral("PDF (*.pdf)"));

    // The pages are joined into one text, so the order is checked across page breaks too.
    const QString text = pdfPages(QStringLiteral("март.pdf")).join('\f');
    QVERIFY2(inOrder(text, {QStringLiteral("Ж3"), QStringLiteral("Ж1"), QStringLiteral("Ж2")}),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Ж4")));
    QCOMPARE(pdfInfo(QStringLiteral("март.pdf")).value(QStringLiteral("Title")), March);

    // The same name again: the question names the file; No keeps it.
    window.scripted.fileNames.enqueue(QStringLiteral("март.pdf"));
    window.scripted.clear();
    frontdoor::click(window.child(QStringLiteral("Bpdf")));
    // Compared without waiting, because the question comes up during the click itself.
    QCOMPARE(window.scripted.messages(),
             QStringList{QStringLiteral("Файлът \"март.pdf\" вече съществува.\r\nДа бъде ли заменен?")});
    QCOMPARE(window.scripted.lastOfferedFileName, QStringLiteral("март.pdf"));
}

void tst_Bprint::previewPrintsTheListedFaults()
{
    TestDir dir;
    ShownWindow window(Today, marchYear());
    // The scripted preview prints to this path, which lets the test read its pages back like the
    // PDF's.
    window.scripted.printTo = dir.filePath(QStringLiteral("printed.pdf"));
    frontdoor::click(window.child(QStringLiteral("Bprint")));
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().call, ScriptedDialogs::Call::PrintPreview);
    QCOMPARE(window.scripted.calls.first().text, March);
    const QStringList pages = pdfPages(window.scripted.printTo);
    QCOMPARE(pages.size(), 1);
    // The grid has not been sorted here, so the faults stand in the order of their dates.
    QVERIFY(inOrder(pages.first(), {QStringLiteral("Ж1"), QStringLiteral("Ж2"), QStringLiteral("Ж3")}));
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
    // The row is selected first and the focus set after, as Return is sent to the grid and acts on
    // its current row.
    frontdoor::clickRow(grid, 0);
    grid.setFocus();

    // Enter opens the row's fault, as a double click does.
    QTest::keyClick(&grid, Qt::Key_Return);
    QWidget* panel = window.child(QStringLiteral("panel_Detaili"));
    QVERIFY(panel->isVisible());
    frontdoor::click(window.child(QStringLiteral("btn_close")));
    QVERIFY(!panel->isVisible());

    // Insert and Ctrl+N open the panel on a new fault.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)}) {
        // The panel was closed in the round before, so the focus is returned to the grid for the
        // next key.
        grid.setFocus();
        QTest::keySequence(&window.form(), keys);
        QVERIFY2(panel->isVisible(), qPrintable(keys.toString()));
        // The listed faults all have the time 08:00, so an empty field shows that the panel holds
        // a new fault.
        QCOMPARE(window.child<QLineEdit>(QStringLiteral("ed_inHM"))->text(), QString());
        frontdoor::click(window.child(QStringLiteral("btn_close")));
    }

    // Delete on the grid asks as Изтрий does; Yes deletes.
    frontdoor::clickRow(grid, 1);
    grid.setFocus();
    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Exactly one call so far also means that opening and closing the panel above raised no
    // dialog.
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(window.scripted.calls.first().call, ScriptedDialogs::Call::Question);
    // Three faults were listed; with one gone, rows 0 and 1 remain and row 2 reads as empty.
    QTRY_COMPARE(window.grid().model()->index(2, GridModel::DescriptionColumn).data().toString(),
                 QString());

    // Ctrl+P opens the preview; Ctrl+E and the PDF's button ask for a name.
    window.scripted.clear();
    QTest::keySequence(&window.form(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QTest::keySequence(&window.form(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(window.scripted.calls.size(), 2);
    QCOMPARE(window.scripted.calls.at(0).call, ScriptedDialogs::Call::PrintPreview);
    QCOMPARE(window.scripted.calls.at(1).call, ScriptedDialogs::Call::SaveFileName);
    // PDF and Excel export ask for a name through the same call, and the filter tells which one
    // the key started.
    QCOMPARE(window.scripted.lastFilter, QStringLiteral("Excel files (*.xlsx)"));

    // Every button names its key.
    for (const char* name : {"Badd", "Bdel", "Bsave", "Bexport", "Bprint"})
        QVERIFY2(window.child(QString::fromLatin1(name))->toolTip().contains(
                     QRegularExpression(QStringLiteral("\\((Ctrl\\+[A-Z]|Insert|Delete)"))),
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

QTEST_MAIN(tst_Bprint)
#include "tst_bprint.moc"
