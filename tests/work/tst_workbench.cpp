// The work on the open year without a window: one step at a time, the save
// followed by its delivery to a real pyftpdlib server, the export, and what a
// close, a second save or an export in the middle of another step are told.
#include "support/FaultLines.h"
#include "support/PyFtpServer.h"
#include "support/ServerSettings.h"
#include "support/TestDir.h"

#include "delivery/Delivery.h"
#include "document/DocumentJob.h"
#include "records/FaultYear.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsFile.h"
#include "work/Workbench.h"

#include <QtTest>

using Busy = Workbench::Busy;
using Closing = Workbench::Closing;

namespace {

// The expected notices are spelled out here and compared whole, so a change of wording in the
// program has to be made here too.
const QString Delivered = QStringLiteral("Предаването на данните бе осъществено успешно.");
const QString Exported = QStringLiteral("Данните експортирани успешно.");
const QString SaveWhileDelivering =
    QStringLiteral("Предаването на данните в сървъра още не е завършило. Запазете отново, "
                   "когато то приключи.");
// Also the answer while the save itself is still running, because the delivery follows it as part
// of the same step.
const QString ExportWhileDelivering =
    QStringLiteral("Предаването на данните в сървъра още не е завършило. Експортирайте, когато "
                   "то приключи.");
const QString SaveWhileExporting =
    QStringLiteral("Данните още се експортират. Запазете, когато експортирането приключи.");

// A workbench with everything it reports kept: the notices told, the busy
// states it went through, and the progress box as the window would show it.
// A box begun while another is shown is a fault of its own.
class WatchedWork final {
public:
    explicit WatchedWork(quint16 port)
    {
        work.delivery().client().setPort(port);
        work.setSettings(serverSettings());
        QObject::connect(&work.announcer(), &Announcer::told,
                         [this](const Notice& n) { told.append(n.text); });
        QObject::connect(&work, &Workbench::busyChanged, [this](Busy b) { states.append(b); });
        QObject::connect(&work.announcer(), &Announcer::progressBegan,
                         [this](const QString& text, int) {
                             if (boxShown)
                                 overlaps.append(text);
                             boxShown = true;
                         });
        QObject::connect(&work.announcer(), &Announcer::progressEnded,
                         [this] { boxShown = false; });
    }

    void openWithFaults(int count)
    {
        for (int k = 0; k < count; ++k)
            work.year().add(
                faultLine({QStringLiteral("0%1.03.2026").arg(k + 1), QStringLiteral("10:00"),
                           QStringLiteral("повреда %1").arg(k)}));
    }
    Workbench::ExportOrder exportOrder(const QString& fileName) const
    {
        std::vector<int> indexes;
        for (int k = 0; k < work.year().lines().size(); ++k)
            indexes.push_back(k);
        Workbench::ExportOrder order{fileName, QStringLiteral("Повреди за 2026 г."), indexes};
        order.gaugeRows = int(indexes.size()) + 1;
        return order;
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return work.busy() == Busy::Idle; }, 20000);
    }

    Workbench work;
    QStringList told;
    QList<Busy> states;
    QStringList overlaps;
    bool boxShown = false;
};

// A PDF job that writes nothing and ends when told, as the print library's would.
class HeldPdfJob final : public DocumentJob {
public:
    void start(DocumentOrder order, const RecordList&) override
    {
        started.append(order.fileName + QLatin1Char('|') + order.heading + QLatin1Char('|') +
                       QString::number(order.indexes.size()));
    }
    ReportResult write(const DocumentOrder&, const ReportContent&) override { return {}; }
    void end(bool ok)
    {
        emit gauge(50);
        emit finished(ok ? ReportResult::success() : ReportResult::failure(QStringLiteral("x")));
    }
    QStringList started;
};

// The failure notice is fixed: the reason "x" that HeldPdfJob gives is not part of it.
const QString PdfSaved = QStringLiteral("Данните са записани в PDF файл.");
const QString PdfFailed = QStringLiteral("Грешка при записа на данните в PDF файл.");
const QString SaveWhilePrinting =
    QStringLiteral("Данните още се записват в PDF файл. Запазете, когато записът приключи.");
const QString PdfWhileDelivering =
    QStringLiteral("Предаването на данните в сървъра още не е завършило. Запишете PDF файла, "
                   "когато то приключи.");

} // namespace

// Each slot builds its own directory and workbench, so no test depends on what an earlier one left
// in the working directory.
class tst_Workbench final : public QObject {
    Q_OBJECT
private slots:
    void saveIsFollowedByItsDelivery();
    void exportRightAfterSaveIsRefusedUntilTheDeliveryEnds();
    void saveDuringExportIsRefusedThenRuns();
    void secondSaveDuringDeliveryIsTold();
    void closeWaitsForEachStep();
    void closeAsksAboutATypedEntryFirst();
    void openIsRefusedWhileTheYearIsUnsaved();
    void badSuffixRefusesOpenAndSave();
    void storeNormalisesChecksThenWritesFileAndCopy();
    void pdfIsOneStepAmongTheOthers();
};

void tst_Workbench::saveIsFollowedByItsDelivery()
{
    // Declared first so that it is destroyed last: the workbench goes before the server, and both
    // before the working directory is switched back and removed.
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    // openYear() returns a notice only when it refuses, so an empty result means the year is open.
    QVERIFY(!w.work.openYear(2026));
    w.openWithFaults(2);
    QSignalSpy saved(&w.work, &Workbench::yearSaved);
    // Returns with the save merely begun; the state is already Saving, and the rest happens in the
    // event loop.
    QVERIFY(!w.work.startSave());
    QCOMPARE(w.work.busy(), Busy::Saving);
    QVERIFY(w.waitIdle());
    QCOMPARE(saved.count(), 1);
    // Idle appears once, at the very end: there is no idle gap between save and delivery in which
    // another step could slip in.
    QCOMPARE(w.states, (QList<Busy>{Busy::Saving, Busy::Delivering, Busy::Idle}));
    // One notice covers both parts; the finished save is not announced on its own.
    QCOMPARE(w.told, QStringList{Delivered});
    QVERIFY(!w.boxShown);
    QVERIFY(!w.work.year().isUnsaved());
    QVERIFY(QFileInfo::exists(server.filePath(QStringLiteral("upload/2026.dat.zip"))));
}

void tst_Workbench::exportRightAfterSaveIsRefusedUntilTheDeliveryEnds()
{
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    QVERIFY(!w.work.openYear(2026));
    w.openWithFaults(3);
    QVERIFY(!w.work.startSave());
    const std::optional<Refusal> refused =
        w.work.startExport(w.exportOrder(dir.filePath(QStringLiteral("r.xlsx"))));
    QVERIFY(refused && refused->notice);
    QCOMPARE(refused->notice->text, ExportWhileDelivering);
    QVERIFY(w.waitIdle());
    QCOMPARE(w.told, QStringList{Delivered});

    QVERIFY(!w.work.startExport(w.exportOrder(dir.filePath(QStringLiteral("r.xlsx")))));
    QCOMPARE(w.work.busy(), Busy::Exporting);
    QVERIFY(w.waitIdle());
    QCOMPARE(w.told, (QStringList{Delivered, Exported}));
    QVERIFY(w.overlaps.isEmpty());
    QVERIFY(!w.boxShown);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("r.xlsx"))));
}

void tst_Workbench::saveDuringExportIsRefusedThenRuns()
{
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    QVERIFY(!w.work.openYear(2026));
    w.openWithFaults(3);
    QVERIFY(!w.work.startExport(w.exportOrder(dir.filePath(QStringLiteral("r.xlsx")))));
    const std::optional<Refusal> refused = w.work.startSave();
    QVERIFY(refused && refused->notice);
    QCOMPARE(refused->notice->text, SaveWhileExporting);
    // The same step again is the one under way: nothing to say.
    const std::optional<Refusal> again =
        w.work.startExport(w.exportOrder(dir.filePath(QStringLiteral("s.xlsx"))));
    QVERIFY(again && !again->notice);
    QVERIFY(w.waitIdle());
    QVERIFY(!w.work.startSave());
    QVERIFY(w.waitIdle());
    QCOMPARE(w.told, (QStringList{Exported, Delivered}));
    QVERIFY(w.overlaps.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("s.xlsx"))));
}

void tst_Workbench::secondSaveDuringDeliveryIsTold()
{
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    QVERIFY(!w.work.openYear(2026));
    w.openWithFaults(1);
    QVERIFY(!w.work.startSave());
    const std::optional<Refusal> whileSaving = w.work.startSave();
    QVERIFY(whileSaving && !whileSaving->notice);
    QVERIFY(QTest::qWaitFor([&] { return w.work.busy() == Busy::Delivering; }, 10000));
    const std::optional<Refusal> whileDelivering = w.work.startSave();
    QVERIFY(whileDelivering && whileDelivering->notice);
    QCOMPARE(whileDelivering->notice->text, SaveWhileDelivering);
    QVERIFY(w.waitIdle());
    QCOMPARE(w.told, QStringList{Delivered});
}

void tst_Workbench::closeWaitsForEachStep()
{
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    QVERIFY(!w.work.openYear(2026));
    // An opened year without changes does not hold up a close.
    QCOMPARE(w.work.closing(), Closing::Allowed);
    w.openWithFaults(2);
    QCOMPARE(w.work.closing(), Closing::AskUnsaved);
    QVERIFY(!w.work.startSave());
    QCOMPARE(w.work.closing(), Closing::Wait); // saving
    // A short transfer can be over before it is seen, so Idle ends the wait as well; without it
    // the test would time out on a fast server.
    QVERIFY(QTest::qWaitFor(
        [&] { return w.work.delivery().transferring() || w.work.busy() == Busy::Idle; }, 10000));
    // Checked only if the delivery is still going on, since after Idle the answer would rightly be
    // Allowed.
    if (w.work.busy() == Busy::Delivering)
        QCOMPARE(w.work.closing(), Closing::Wait); // transferring
    QVERIFY(w.waitIdle());
    QCOMPARE(w.work.closing(), Closing::Allowed);
    QVERIFY(!w.work.startExport(w.exportOrder(dir.filePath(QStringLiteral("r.xlsx")))));
    QCOMPARE(w.work.closing(), Closing::Wait); // exporting
    QVERIFY(w.waitIdle());

    // A delivery that has not reached its transfer ends quietly at a close.
    w.work.year().add(faultLine({"10.03.2026", "10:00", "още"}));
    w.work.delivery().client().setPort(1); // nothing listens there: connecting fails later
    QVERIFY(!w.work.startSave());
    QVERIFY(QTest::qWaitFor([&] { return w.work.busy() == Busy::Delivering; }, 10000));
    // The year is already on disk and no data is moving yet, so the close need not wait for the
    // connection.
    QCOMPARE(w.work.closing(), Closing::Allowed);
    // Drops the notices of the earlier save and export, so that whatever is found below comes from
    // the close or later.
    w.told.clear();
    w.work.close();
    QCOMPARE(w.work.busy(), Busy::Idle);
    QVERIFY(!w.boxShown);
    QVERIFY(w.work.year().lines().isEmpty());
    // Gives a late connection failure time to arrive; after the close it must not produce a
    // notice.
    QTest::qWait(200);
    QVERIFY(w.told.isEmpty());
}

void tst_Workbench::closeAsksAboutATypedEntryFirst()
{
    TestDir dir;
    Workbench work;
    QVERIFY(!work.openYear(2026));
    FaultEntry opened;
    // A new entry can open with part of the date filled in. The workbench compares with this
    // starting state, so text that was there from the beginning does not count as typed.
    opened.inDate = QStringLiteral(".03.2026");
    work.editingStarted(opened);
    QCOMPARE(work.closing(opened), Closing::Allowed); // nothing typed
    // No entry is open at all, which is treated like an unchanged one.
    QCOMPARE(work.closing(std::nullopt), Closing::Allowed);
    FaultEntry typed = opened;
    typed.note = QStringLiteral("x");
    QCOMPARE(work.closing(typed), Closing::AskTypedEntry);
    work.year().add(faultLine({"01.03.2026", "10:00", "a"}));
    QCOMPARE(work.closing(typed), Closing::AskTypedEntry); // before the year's question
    // With the entry back at its starting state, the question about the unsaved year comes
    // through.
    QCOMPARE(work.closing(opened), Closing::AskUnsaved);
}

void tst_Workbench::openIsRefusedWhileTheYearIsUnsaved()
{
    TestDir dir;
    Workbench work;
    QVERIFY(!work.openYear(2026));
    work.year().add(faultLine({"01.03.2026", "10:00", "a"}));
    const std::optional<Notice> refused = work.openYear(2025);
    QVERIFY(refused);
    QCOMPARE(refused->text, QStringLiteral("Преди да отворите данните за друга година, съхранете "
                                           "тези за текущата."));
    // The refusal leaves the current year and its one unsaved fault in place.
    QCOMPARE(work.year().year(), 2026);
    QCOMPARE(work.year().lines().size(), 1);
}

void tst_Workbench::badSuffixRefusesOpenAndSave()
{
    TestDir dir;
    Workbench work;
    QVERIFY(!work.openYear(2026));
    work.year().add(faultLine({"01.03.2026", "10:00", "a"}));
    SettingsValues bad;
    bad.suffix = QStringLiteral("../x");
    work.setSettings(bad);
    const std::optional<Refusal> save = work.startSave();
    QVERIFY(save && save->notice);
    QVERIFY(save->notice->text.contains(QStringLiteral("суфиксът на файла")));
    QCOMPARE(work.busy(), Busy::Idle);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void tst_Workbench::storeNormalisesChecksThenWritesFileAndCopy()
{
    TestDir dir;
    Workbench work;
    SettingsValues typed = serverSettings();
    typed.directory = QStringLiteral("upload");
    // 31 times "aa:" and a final "aa" make 32 pairs in 95 characters; without colons and in
    // capitals 64 characters remain, the length of a SHA-256 digest in hex.
    typed.fingerprint = QStringLiteral("aa:").repeated(31) + QStringLiteral("aa");
    const Workbench::SettingsStored stored = work.storeSettings(typed);
    QVERIFY(stored.closePanel);
    QVERIFY(!stored.notice);
    QCOMPARE(stored.shown.directory, QStringLiteral("/upload"));
    QCOMPARE(stored.shown.fingerprint, QStringLiteral("AA").repeated(32));
    // The normalised values are the ones in use, not those typed.
    QCOMPARE(work.settings(), stored.shown);
    SettingsList lines;
    QCOMPARE(readSettingsFile(settingsFileName(), lines, nullptr), ReadOutcome::Read);
    // Index 3 is the fourth entry of the file, and it holds the directory with its leading slash
    // added.
    QCOMPARE(lines.value(3), QByteArray("/upload"));

    SettingsValues refused = typed;
    // Starts from the values as typed, so the comparison of shown below also proves that a refused
    // store does not normalise: "upload" stays without its slash.
    refused.suffix = QStringLiteral("a/b");
    const Workbench::SettingsStored notStored = work.storeSettings(refused);
    QVERIFY(!notStored.closePanel);
    QVERIFY(notStored.notice);
    QCOMPARE(notStored.shown, refused); // the panel keeps what was typed
    // The settings of the earlier successful store stay in force.
    QCOMPARE(work.settings(), stored.shown);
}

// Runs the tests under an application object without a GUI, so no test here may create a widget.
QTEST_GUILESS_MAIN(tst_Workbench)
#include "tst_workbench.moc"

void tst_Workbench::pdfIsOneStepAmongTheOthers()
{
    TestDir dir;
    PyFtpServer server;
    WatchedWork w(server.port());
    auto* job = new HeldPdfJob;
    w.work.setPdfJob(job);
    QVERIFY(!w.work.openYear(2026));
    w.openWithFaults(3);

    // While the save delivers, the PDF is refused and told why.
    QVERIFY(!w.work.startSave());
    const auto refused = w.work.startPdf(w.exportOrder(QStringLiteral("a.pdf")));
    QVERIFY(refused && refused->notice);
    QCOMPARE(refused->notice->text, PdfWhileDelivering);
    QVERIFY(w.waitIdle());
    QVERIFY(job->started.isEmpty());

    QSignalSpy gauge(&w.work.announcer(), &Announcer::progressValue);
    QVERIFY(!w.work.startPdf(w.exportOrder(QStringLiteral("a.pdf"))));
    QCOMPARE(w.work.busy(), Busy::Printing);
    QCOMPARE(job->started, QStringList{QStringLiteral("a.pdf|Повреди за 2026 г.|3")});
    QVERIFY(w.boxShown);
    QCOMPARE(w.work.closing(), Closing::Wait);
    const auto save = w.work.startSave();
    QVERIFY(save && save->notice);
    QCOMPARE(save->notice->text, SaveWhilePrinting);
    const auto again = w.work.startPdf(w.exportOrder(QStringLiteral("b.pdf")));
    QVERIFY(again && !again->notice);
    QVERIFY(w.work.refusalToStart(Busy::Exporting));

    job->end(true);
    QCOMPARE(w.work.busy(), Busy::Idle);
    // The job's own step, then full before the box says it is done.
    QCOMPARE(gauge.count(), 2);
    QCOMPARE(gauge.last().at(0).toInt(), 100);
    QVERIFY(!w.boxShown);
    QCOMPARE(w.told.last(), PdfSaved);

    QVERIFY(!w.work.startPdf(w.exportOrder(QStringLiteral("c.pdf"))));
    job->end(false);
    QCOMPARE(w.told.last(), PdfFailed);
    QVERIFY(w.overlaps.isEmpty());
    QCOMPARE(w.work.closing(), Closing::Allowed);
}
