// Year files that no editor would write: each opens, lists what it holds, and a
// save without edits writes the same bytes back.
#include "browse/GridModel.h"
#include "common/Clock.h"
#include "common/Cp1251.h"
#include "common/OneLineText.h"
#include "gui/TForm1.h"
#include "records/RecordSort.h"
#include "records/YearFile.h"
#include "settings/SettingsFile.h"
#include "support/FixedToday.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Lines as a save writes them: in the save's order, each closed by CR LF.
QByteArray asSaved(const RecordList& lines)
{
    // The tests compare whole files, so the input must already be in the order a save gives;
    // otherwise a save without edits would move lines and the comparison would fail.
    return joinYearFileLines(sortedRecords(lines));
}

QByteArray binaryJunk()
{
    // The fixed seed gives the same junk on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    RecordList lines;
    for (int i = 0; i < 50; ++i) {
        QByteArray line;
        // The upper bound is exclusive: lengths run from 0 to 299, and an empty line is possible.
        const int length = random.bounded(0, 300);
        for (int k = 0; k < length; ++k) {
            char c = char(random.bounded(256));
            // A CR or LF would break the line in two and upset the count of 50 that the table
            // expects.
            if (c == '\r' || c == '\n')
                c = '\0';
            line.append(c);
        }
        lines.append(line);
    }
    return asSaved(lines);
}

} // namespace

using namespace frontdoor;

// Drives the real window over files put in a fresh folder. The files and the fixed day are in
// place before the window is made, because it reads them as it starts; with the day in March 2024
// that is "2024.dat". Dialogs are scripted, so an unexpected message shows up as a recorded call
// and does not wait for a click.
class tst_BadYearFiles final : public QObject {
    Q_OBJECT
private slots:
    void opensListsAndSavesBack_data();
    void opensListsAndSavesBack();
    void namedPipeAtStart_data();
    void namedPipeAtStart();
    void longDescriptionShownCutKeptWhole_data();
    void longDescriptionShownCutKeptWhole();
};

void tst_BadYearFiles::opensListsAndSavesBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("faults");
    // Each line counts as a fault however few fields it has, even one without a closing ^.
    QTest::newRow("fewer than eight fields")
        << asSaved({"05.03.2024^07:30^only three^", "06.03.2024^", "no closer at all"}) << 3;
    QTest::newRow("more than eight fields")
        << asSaved({"05.03.2024^07:30^a^b^c^d^e^f^g^h^i^j^"}) << 1;
    QTest::newRow("a line of several megabytes")
        << asSaved({"05.03.2024^07:30^" + QByteArray(6 * 1024 * 1024, 'x') + "^^^^^^",
                    "06.03.2024^08:00^short^^^^^^"})
        << 2;
    QTest::newRow("binary junk") << binaryJunk() << 50;
    // Three line breaks close three empty lines, and each of them is listed as a fault; a file of
    // no bytes has none.
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n\r\n") << 3;
    QTest::newRow("empty file") << QByteArray("") << 0;
}

void tst_BadYearFiles::opensListsAndSavesBack()
{
    QFETCH(QByteArray, file);
    QFETCH(int, faults);
    TestDir dir;
    writeEmptySettings();
    const FixedToday today(QDate(2024, 3, 15));
    QVERIFY(writeAllBytes("2024.dat", file));

    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    form.window.show();
    QCOMPARE(form.records().size(), faults);
    // Choosing the first entry of the tree fills the grid, which may take a while, hence the
    // retrying comparison.
    form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
    QTRY_COMPARE(form.grid().filledRows(), faults);
    // r counts rows from 1 and the model from 0, hence r - 1. The values do not matter, just that
    // asking for them works on broken lines.
    for (int r = 1; r <= faults; ++r) // every row can be drawn
        for (int c = 0; c < GridModel::ColumnCount; ++c)
            (void)form.grid().data(form.grid().index(r - 1, c), Qt::DisplayRole);
    QVERIFY(dialogs.calls.isEmpty());

    QTest::mouseClick(form.Bsave, Qt::LeftButton);
    QTRY_VERIFY(form.Bsave->isEnabled()); // the upload that follows has ended
    QCOMPARE(readAllBytes("2024.dat"), file);
    QCOMPARE(form.grid().filledRows(), faults);
}

void tst_BadYearFiles::namedPipeAtStart_data()
{
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("message");
    QTest::newRow("year file") << "2024.dat"
                               << "Файлът „2024.dat“ не може да бъде прочетен: не е обикновен файл";
    QTest::newRow("settings file")
        << "Quendar.ini"
        << "Файлът с настройките „Quendar.ini“ не може да бъде прочетен: не е обикновен файл";
}

// A named pipe would block a read until something writes into it: the
// window opens all the same and says why the file was not read.
void tst_BadYearFiles::namedPipeAtStart()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes are a Unix matter");
#else
    QFETCH(QString, pipe);
    QFETCH(QString, message);
    TestDir dir;
    const FixedToday today(QDate(2024, 3, 15));
    // When the settings file is the pipe, its name must stay free, as mkfifo() fails on an
    // existing file.
    if (pipe != settingsFileName())
        writeEmptySettings();
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    form.window.show();
    // The count is checked first, since first() needs a non-empty list.
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Error);
    QCOMPARE(dialogs.calls.first().text, message);
    QVERIFY(form.window.isVisible());
    // The pipe is still a pipe: opening the window did not put a regular file in its place.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
#endif
}

// A damaged file can hold a description of megabytes: the grid draws the
// beginning of it, the panel holds all of it and a save keeps every byte.
void tst_BadYearFiles::longDescriptionShownCutKeptWhole_data()
{
    QTest::addColumn<QByteArray>("description"); // UTF-8
    // The word and its space are 7 characters, one byte each in the year file: 449389 repeats make
    // 3145723 bytes, just under 3 MiB.
    QTest::newRow("megabytes of words") << QByteArray("начало ").repeated(3 * 1024 * 1024 / 7);
    // No space anywhere, so wrapping finds no place to break the text.
    QTest::newRow("a word of a megabyte") << QByteArray("ж").repeated(1024 * 1024);
}

void tst_BadYearFiles::longDescriptionShownCutKeptWhole()
{
    QFETCH(QByteArray, description);
    TestDir dir;
    const QByteArray line =
        "05.03.2024^07:30^" + *Cp1251::fromText(QString::fromUtf8(description)) + "^^^^^^";
    const QByteArray file = asSaved({line, "06.03.2024^08:00^short^^^^^^"});
    ShownWindow window(QDate(2024, 3, 15), file);
    const QTableView& grid = window.grid();
    QCOMPARE(shownColumn(grid, GridModel::NumberColumn).size(), 2);
    const QString shown = shownColumn(grid, GridModel::DescriptionColumn).first();
    QCOMPARE(shown.size(), MaxShownFieldBytes);
    QVERIFY(QString::fromUtf8(description).startsWith(shown));
    (void)window.form().grab(); // the window draws at once

    doubleClickRow(grid, 1);
    auto* memo = window.child<QPlainTextEdit>("memo_in");
    QCOMPARE(memo->toPlainText(), QString::fromUtf8(description));
    auto* note = window.child<QPlainTextEdit>("memo_note");
    note->setFocus();
    type(note, QStringLiteral("x"));
    click(window.child("btn_save"));
    QVERIFY(window.scripted.calls.isEmpty());
    click(window.child("Bsave"));
    QTRY_VERIFY(window.child("Bsave")->isEnabled()); // the upload that follows has ended
    const QByteArray changed =
        "05.03.2024^07:30^" + *Cp1251::fromText(QString::fromUtf8(description)) + "^^^^^x^";
    QCOMPARE(readAllBytes("2024.dat"), asSaved({changed, "06.03.2024^08:00^short^^^^^^"}));
}

QTEST_MAIN(tst_BadYearFiles)
#include "tst_badyearfiles.moc"
