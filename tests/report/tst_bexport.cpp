// The export button: save dialog, progress box, the workbook of the listed
// faults in the grid's order, and the error path.
#include "browse/GridModel.h"
#include "common/Clock.h"
#include "common/Cp1251.h"
#include "delivery/FtpClient.h"
#include "gui/QtDialogs.h"
#include "gui/TForm1.h"
#include "support/FaultLines.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include "ReportCheck.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QtTest>

namespace {

// Drives the export from the button to the finished workbook and checks what the user sees and
// what is left on disk. A test writes faults to a year file and opens the window with openMarch(),
// then queues its dialog answers and calls exportAs(); the gauge handler connected by openMarch()
// fills m_progress meanwhile. Afterwards the test compares the boxes, the gauge and the folder,
// and reads successful reports back with reportProblems(). One test goes through the real Qt
// dialogs instead of the scripted ones and builds its own window.
const QString Success = QStringLiteral("Данните експортирани успешно.");
// This is the whole box text when the file cannot be written; for a cell that is too long, the
// details follow it after a line break.
const QString Failure = QStringLiteral("Грешка при екпортирането на данните в Excel.");
// Serves twice: as the label that shows the window has reached the month, and as the heading
// expected in the workbook.
const QString March = QStringLiteral("Повреди за месец Март 2010 г.");

// Holds the texts as the report shows them, with plain "\n" between lines. The faults are built by
// position, so the order of the fields matters to each initializer.
struct Fault {
    QString reported, at, description, cleared, clearedAt, cause, side;
};

// The year file gets "\r\n" inside the two multi-line fields. The eighth field is a fixed note
// that reportRow() leaves out, so a report that carried it over would not match.
QByteArray recordLine(const Fault& f)
{
    const auto memo = [](const QString& text) { return QString(text).replace("\n", "\r\n"); };
    return faultLine({f.reported, f.at, memo(f.description), f.cleared, f.clearedAt, memo(f.cause),
                      f.side, QStringLiteral("бележка")});
}

// The report's column order differs from the record's: side comes fourth, before the clearing
// date, while the record has it after the cause.
QStringList reportRow(const Fault& f)
{
    return {f.reported, f.at, f.description, f.side, f.cleared, f.clearedAt, f.cause};
}

// The day runs from 1 to 28 and starts again, so fault 28 is on 01.03.2010 at 07:28. The number in
// the texts keeps the faults distinct and shows a swapped row.
QList<Fault> marchFaults(int count)
{
    QList<Fault> faults;
    for (int i = 0; i < count; ++i)
        faults.append({QStringLiteral("%1.03.2010").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                       QStringLiteral("07:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Няма сигнал %1").arg(i), QStringLiteral("05.03.2010"),
                       QStringLiteral("09:15"), QStringLiteral("Платка %1").arg(i),
                       QStringLiteral("Иванов %1").arg(i)});
    return faults;
}

// Still open, so the clearing fields are empty. Its three lines of text need a taller worksheet
// row than the one-line faults.
const Fault ThreeLines = {"05.03.2010", "07:30", "Няма сигнал\nна линия 3\nот 7 часа", "", "",
                          "",           "Петров"};
const Fault OtherMonth = {"01.02.2010", "08:00", "Февруарска", "", "", "", ""};

// The year file of 2010 in the working directory, with the faults in this order.
bool writeYear(const QList<Fault>& faults)
{
    QByteArray bytes;
    for (const Fault& f : faults)
        bytes += recordLine(f) + "\r\n";
    return writeAllBytes(QStringLiteral("2010.dat"), bytes);
}

// What the window showed while the export ran, seen at each gauge step.
struct Progress {
    // Keeps each value the gauge changed to, the final 0 included.
    QList<int> gauge;
    // The two flags start true and are combined with each step, so a single wrong step leaves them
    // false. With no steps they stay true and prove nothing, so the gauge list has to be checked
    // as well.
    bool windowDisabled = true;
    bool boxShown = true;
    QString status;
};

} // namespace

// The opaque declaration has the underlying type int and is complete, which Q_DECLARE_METATYPE
// needs; the enumerators follow beside the test that uses them as a data column.
enum class Replace;
Q_DECLARE_METATYPE(Replace)

class tst_BexportClick final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelDoesNothing();
    void fiveFaultsOfTheMonth();
    void emptyPeriod();
    void everyRowFilled();
    void sortedGridCarriedOver();
    void cellTooLongFails();
    void unwritableFolderFails();
    void nameWithoutExtension_data();
    void nameWithoutExtension();
    void nameWithAYearThroughTheRealDialogs_data();
    void nameWithAYearThroughTheRealDialogs();
    void lastNameOfferedNextTime();
    void waitsForUpload();

private:
    // Shows the window on March 2010 with the given year and waits for the grid.
    void openMarch(const QList<Fault>& faults, int shownFaults);
    // Clicks "Експорт", records the gauge and the window at every step and
    // waits for the export's end.
    void exportAs(const std::optional<QString>& name);
    void verifyIdleAgain();

    // The members are declared in the order they depend on each other, and cleanup() releases them
    // the other way round.
    std::unique_ptr<TestDir> m_dir;
    // Reports go to a folder of their own, so a test can list exactly which files an export left
    // behind.
    std::unique_ptr<QTemporaryDir> m_elsewhere;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<WindowWidgets> m_form;
    Progress m_progress;
};

// The fixed date makes the window open on March 2010 without a click on the calendar, so it has to
// be set before a window is built. The fresh dialogs drop answers that an earlier test left in the
// queue.
void tst_BexportClick::init()
{
    Clock::setFixedToday(QDate(2010, 3, 15));
    m_dir = std::make_unique<TestDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    m_dialogs = ScriptedDialogs();
    m_progress = Progress();
}

// The widget lookup goes before the window it refers to, and the window before the folders it
// works in. QtTest calls this after a failed test too, so the real clock comes back either way.
void tst_BexportClick::cleanup()
{
    m_form.reset();
    m_window.reset();
    m_elsewhere.reset();
    m_dir.reset();
    Clock::setFixedToday(std::nullopt);
}

void tst_BexportClick::openMarch(const QList<Fault>& faults, int shownFaults)
{
    // Written before the window is built, so that the grid has the faults to load.
    QVERIFY(writeYear(faults));
    m_window = std::make_unique<TForm1>(m_dialogs);
    m_form = std::make_unique<WindowWidgets>(*m_window);
    m_window->show();
    QTRY_COMPARE(m_form->Label2->text(), March);
    QTRY_COMPARE(m_form->grid().filledRows(), shownFaults);
    QVERIFY(m_form->Bexport->isEnabled());
    // Forgets the dialogs of the opening, so call counts in the tests start with the export.
    m_dialogs.clear();
    // Connected only after the grid has loaded, so just later changes are recorded. The window as
    // context object ends the connection when it is destroyed.
    connect(m_form->Gauge1, &QProgressBar::valueChanged, m_window.get(), [this](int value) {
        m_progress.gauge.append(value);
        if (value == 0)
            return; // the gauge's reset at the end
        m_progress.windowDisabled = m_progress.windowDisabled && !m_window->isEnabled();
        m_progress.boxShown = m_progress.boxShown && m_form->GBsave->isVisible();
        m_progress.status = m_form->Label1->text();
    });
}

void tst_BexportClick::exportAs(const std::optional<QString>& name)
{
    // The answer is queued before the click, because the click is what asks for the name. An empty
    // optional stands for a cancelled dialog.
    m_dialogs.fileNames.enqueue(name);
    QTest::mouseClick(m_form->Bexport, Qt::LeftButton);
    // The report is written on a worker thread; the window is enabled again at its end.
    QTRY_VERIFY(m_window->isEnabled());
}

void tst_BexportClick::verifyIdleAgain()
{
    QVERIFY(m_window->isEnabled());
    QVERIFY(m_form->Label1->text().isEmpty());
    QCOMPARE(m_form->Gauge1->value(), 0);
    QVERIFY(!m_form->GBsave->isVisible());
    // The year file is found by its name in the working directory, so an export to another folder
    // must not move it.
    QCOMPARE(QDir::currentPath(), m_dir->path());
}

void tst_BexportClick::cancelDoesNothing()
{
    openMarch(marchFaults(2), 2);
    exportAs(std::nullopt);
    // One call means that the save dialog was the only one: no message follows a cancel.
    QCOMPARE(m_dialogs.calls.size(), 1);
    QCOMPARE(m_dialogs.calls[0].call, ScriptedDialogs::Call::SaveFileName);
    QCOMPARE(m_dialogs.lastFilter, QStringLiteral("Excel files (*.xlsx)"));
    QVERIFY(m_progress.gauge.isEmpty());
    QVERIFY(m_window->isEnabled());
    QVERIFY(!m_form->GBsave->isVisible());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"2010.dat"});
}

void tst_BexportClick::fiveFaultsOfTheMonth()
{
    QList<Fault> march = marchFaults(4);
    march.insert(2, ThreeLines);
    QList<Fault> year = march;
    year.insert(1, OtherMonth);
    year.append(OtherMonth);
    openMarch(year, 5);
    QCOMPARE(m_form->grid().rowCount(), 30);

    const QString name = m_elsewhere->filePath(QStringLiteral("март 2010"));
    exportAs(name);
    QCOMPARE(m_dialogs.messages(), QStringList{Success});
    QCOMPARE(m_dialogs.calls.last().kind, Dialogs::Kind::Information);
    // The gauge is full before the box says the work is done.
    QCOMPARE(m_progress.gauge, (QList<int>{6, 9, 12, 16, 19, 100, 0}));
    QVERIFY(m_progress.windowDisabled);
    QVERIFY(m_progress.boxShown);
    QCOMPARE(m_progress.status, QStringLiteral("Моля почакайте. Данните се експортират."));
    QCOMPARE(m_form->Gauge1->maximum(), 100);
    verifyIdleAgain();

    QList<QStringList> rows;
    for (const Fault& f : march)
        rows.append(reportRow(f));
    // Row 6 holds the three-line description.
    const QString problems = reportProblems(name + ".xlsx", March, rows, {{6, 38.25}, {4, 15.0}});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"март 2010.xlsx"});
}

void tst_BexportClick::emptyPeriod()
{
    openMarch({OtherMonth}, 0);
    const QString name = m_elsewhere->filePath(QStringLiteral("empty.xlsx"));
    exportAs(name);
    QCOMPARE(m_dialogs.messages(), QStringList{Success});
    QCOMPARE(m_progress.gauge, (QList<int>{6, 100, 0}));
    verifyIdleAgain();
    const QString problems = reportProblems(name, March, {QStringList(7, QString())});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_BexportClick::everyRowFilled()
{
    const QList<Fault> march = marchFaults(29);
    openMarch(march, 29);
    QCOMPARE(m_form->grid().rowCount(), 29); // no blank row
    const QString name = m_elsewhere->filePath(QStringLiteral("full.xlsx"));
    exportAs(name);
    QCOMPARE(m_dialogs.messages(), QStringList{Success});
    // One step for each of the 29 faults and the reset. Index 28 is the last fault, and (29 + 1) *
    // 100 / 30 is exactly 100.
    QCOMPARE(m_progress.gauge.size(), 30);
    QCOMPARE(m_progress.gauge.at(28), 100);
    QList<QStringList> rows;
    for (const Fault& f : march)
        rows.append(reportRow(f));
    const QString problems = reportProblems(name, March, rows);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_BexportClick::sortedGridCarriedOver()
{
    // The sorted order 2, 0, 1 is neither the file's order nor its reverse, so the report can
    // match only by following the grid.
    QList<Fault> march = marchFaults(3);
    march[0].description = QStringLiteral("Б");
    march[1].description = QStringLiteral("В");
    march[2].description = QStringLiteral("А");
    openMarch(march, 3);
    // A click on the heading "Описание на повредата" puts them in the order 2, 0, 1.
    const auto* grid = m_window->findChild<QTableView*>(QStringLiteral("SGData"));
    frontdoor::clickHeading(*grid, GridModel::DescriptionColumn);
    const QString name = m_elsewhere->filePath(QStringLiteral("sorted.xlsx"));
    exportAs(name);
    QCOMPARE(m_dialogs.messages(), QStringList{Success});
    const QString problems = reportProblems(
        name, March, {reportRow(march[2]), reportRow(march[0]), reportRow(march[1])});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_BexportClick::cellTooLongFails()
{
    // A damaged year file: a description longer than a workbook cell holds.
    QList<Fault> march = marchFaults(3);
    // One character over the limit of 32767. The faulty row is the middle one, so a good fault
    // comes before it.
    march[1].description = QString(32768, QLatin1Char('a'));
    openMarch(march, 3);
    // An earlier report of that name stays whole.
    const QString name = m_elsewhere->filePath(QStringLiteral("r.xlsx"));
    QVERIFY(writeAllBytes(name, "earlier report"));
    m_dialogs.answers.enqueue(Dialogs::Answer::Yes); // replace it
    exportAs(name);
    // The box names the fault by its reported date and time, and the field.
    QCOMPARE(m_dialogs.messages().last(),
             Failure + QStringLiteral("\r\nПовредата, заведена на %1 в %2, има в полето "
                                      "„Описание на повредата“ 32768 знака, а клетка на Excel "
                                      "побира най-много 32767.\r\nСъкратете текста и "
                                      "експортирайте отново.")
                           .arg(march[1].reported, march[1].at));
    QCOMPARE(m_dialogs.calls.last().kind, Dialogs::Kind::Error);
    verifyIdleAgain();
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"r.xlsx"});
    // The user agreed to the replacement, yet the failed export must leave the old contents as
    // they were.
    QCOMPARE(readAllBytes(name), QByteArray("earlier report"));
}

// The path treats a plain file as a folder, so the write fails whatever rights the user running
// the test has.
void tst_BexportClick::unwritableFolderFails()
{
    openMarch(marchFaults(3), 3);
    const QString plainFile = m_elsewhere->filePath(QStringLiteral("plain"));
    QVERIFY(writeAllBytes(plainFile, "x"));
    exportAs(plainFile + QStringLiteral("/r.xlsx"));
    QCOMPARE(m_dialogs.messages(), QStringList{Failure});
    verifyIdleAgain();
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
}

void tst_BexportClick::nameWithoutExtension_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<bool>("exported");
    QTest::newRow("new file") << false << QList<Dialogs::Answer>{} << true;
    QTest::newRow("replace: yes") << true << QList<Dialogs::Answer>{Dialogs::Answer::Yes} << true;
    QTest::newRow("replace: no") << true << QList<Dialogs::Answer>{Dialogs::Answer::No} << false;
    QTest::newRow("replace: closed")
        << true << QList<Dialogs::Answer>{Dialogs::Answer::Closed} << false;
}

void tst_BexportClick::nameWithoutExtension()
{
    QFETCH(bool, earlierFile);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(bool, exported);
    openMarch(marchFaults(1), 1);
    const QString saved = m_elsewhere->filePath(QStringLiteral("r.xlsx"));
    if (earlierFile)
        QVERIFY(writeAllBytes(saved, "earlier report"));
    for (Dialogs::Answer a : answers)
        m_dialogs.answers.enqueue(a);
    exportAs(m_elsewhere->filePath(QStringLiteral("r")));
    // Counts the save dialog, the questions answered and the success box: 2 for a new file, 3 for
    // a confirmed replacement, 2 for a refused one.
    QCOMPARE(m_dialogs.calls.size(), 1 + answers.size() + (exported ? 1 : 0));
    if (earlierFile)
        QCOMPARE(m_dialogs.calls[1].call, ScriptedDialogs::Call::Question);
    QCOMPARE(m_progress.gauge.isEmpty(), !exported);
    // Holds for each row: the old text survives exactly when nothing was exported. For a new file
    // there was none, and the export makes the comparison false.
    QCOMPARE(readAllBytes(saved) == "earlier report", !exported);
    if (exported)
        QCOMPARE(m_dialogs.messages().last(), Success);
    verifyIdleAgain();
}

// What the user does with the replace question; with NoEarlierFile it must not appear.
enum class Replace { NoEarlierFile, Yes, No, CloseBox };

void tst_BexportClick::nameWithAYearThroughTheRealDialogs_data()
{
    QTest::addColumn<Replace>("replace");
    QTest::newRow("new file") << Replace::NoEarlierFile;
    QTest::newRow("replace: Enter is Yes") << Replace::Yes;
    QTest::newRow("replace: Escape is No") << Replace::No;
    QTest::newRow("replace: close box is neither") << Replace::CloseBox;
}

void tst_BexportClick::nameWithAYearThroughTheRealDialogs()
{
    // "2026" is no extension: the report goes to "Повреди 03.2026.xlsx", and
    // the replace question names that file.
    QFETCH(Replace, replace);
    QtDialogs dialogs(nullptr);
    const QList<Fault> march = marchFaults(2);
    QByteArray year;
    for (const Fault& f : march)
        year += recordLine(f) + "\r\n";
    ShownWindow window(QDate(2010, 3, 15), year, &dialogs);
    const QString written = m_elsewhere->filePath(QStringLiteral("Повреди 03.2026.xlsx"));
    if (replace != Replace::NoEarlierFile)
        QVERIFY(writeAllBytes(written, "earlier report"));

    // Both handlers are set up before the click, since the dialogs it opens are modal. The name is
    // typed into the line edit that Qt's own file dialog calls "fileNameEdit".
    frontdoor::ModalAction<QFileDialog> saveDialog([this](QFileDialog* dialog) {
        auto* name = frontdoor::child<QLineEdit>(*dialog, QStringLiteral("fileNameEdit"));
        name->setText(m_elsewhere->filePath(QStringLiteral("Повреди 03.2026")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QStringList boxes;
    frontdoor::ModalAction<QMessageBox> user([&](QMessageBox* box) {
        boxes.append(box->text());
        // The handler sees both kinds of box. One whose only button is OK is the result message;
        // the other is the replace question.
        if (box->standardButtons() == QMessageBox::Ok)
            QTest::keyClick(box, Qt::Key_Return);
        else if (replace == Replace::Yes)
            QTest::keyClick(box, Qt::Key_Return);
        else if (replace == Replace::No)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            frontdoor::closeByCloseBox(box);
    });
    frontdoor::click(window.child("Bexport"));
    QTRY_VERIFY(window.form().isEnabled());
    QVERIFY(saveDialog.done());

    const QString question =
        QStringLiteral("Файлът \"Повреди 03.2026.xlsx\" вече съществува.\r\nДа бъде ли заменен?");
    const bool exported = replace == Replace::NoEarlierFile || replace == Replace::Yes;
    QStringList expected;
    if (replace != Replace::NoEarlierFile)
        expected << question;
    if (exported)
        expected << Success;
    QCOMPARE(boxes, expected);
    // One file is expected in each case: the new report, or the earlier one that was not replaced.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Повреди 03.2026.xlsx"});
    if (!exported) {
        QCOMPARE(readAllBytes(written), QByteArray("earlier report"));
        return;
    }
    const QString problems =
        reportProblems(written, March, {reportRow(march[0]), reportRow(march[1])});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// The first save dialog offers no name. The second is cancelled, but by then it has been offered
// the saved path, with the extension the user left out.
void tst_BexportClick::lastNameOfferedNextTime()
{
    openMarch(marchFaults(1), 1);
    exportAs(m_elsewhere->filePath(QStringLiteral("first")));
    QVERIFY(m_dialogs.lastOfferedFileName.isEmpty());
    exportAs(std::nullopt);
    QCOMPARE(m_dialogs.lastOfferedFileName, m_elsewhere->filePath(QStringLiteral("first.xlsx")));
}

void tst_BexportClick::waitsForUpload()
{
    openMarch(marchFaults(1), 1);
    // A delivery that waits for a server's greeting: the progress box is the upload's.
    QTcpServer silent;
    // No port is given, so the system picks a free one, which is then handed to the client. The
    // server accepts no login and sends nothing, so the upload stays pending.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_window->findChild<FtpClient*>(QStringLiteral("FtpClient1"))->setPort(silent.serverPort());
    m_form->EftpHost->setText(QStringLiteral("127.0.0.1"));
    m_form->EftpUser->setText(QStringLiteral("user"));
    m_form->EftpDir->setText(QStringLiteral("/"));
    QTest::mouseClick(m_form->Bsave, Qt::LeftButton);
    QTRY_VERIFY(m_form->GBsave->isVisible());
    const int gauge = m_form->Gauge1->value();
    // Cleared after the upload has begun, so the single call checked below comes from the export
    // click: a message, not the save dialog.
    m_dialogs.clear();
    exportAs(m_elsewhere->filePath(QStringLiteral("r.xlsx")));
    QCOMPARE(m_dialogs.calls.size(), 1);
    QCOMPARE(m_dialogs.calls[0].call, ScriptedDialogs::Call::Message);
    QVERIFY(m_form->GBsave->isVisible());
    QCOMPARE(m_form->Gauge1->value(), gauge);
    QVERIFY(QDir(m_elsewhere->path()).isEmpty());
}

// The tests need real widgets, hence the main function with a QApplication.
QTEST_MAIN(tst_BexportClick)
#include "tst_bexport.moc"
