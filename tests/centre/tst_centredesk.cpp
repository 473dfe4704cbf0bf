// The centre's desk without a window: reading a folder off the window's
// thread, one step at a time, and what a download tells.
#include "centre/CentreDesk.h"
#include "centre/CentreFetch.h"
#include "common/Clock.h"
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray twoFaults()
{
    return yearFileOf({faultLine({"01.02.2026", "08:00", "шум"}),
                       faultLine({"02.02.2026", "09:00", "авария", "02.02.2026", "10:00", "ток"})});
}

} // namespace

class TestCentreDesk : public QObject {
    Q_OBJECT
private slots:
    void readsTheFolderThenOneStepAtATime()
    {
        TestDir dir;
        QVERIFY(writeAllBytes(dir.filePath("2026abc.dat"),
                              yearFileOf({faultLine({"01.02.2026", "08:00", "шум"}),
                                          faultLine({"02.02.2026", "09:00", "авария", "02.02.2026",
                                                     "10:00", "ток"})})));
        QVERIFY(writeAllBytes(dir.filePath("units.txt"), "abc = Изток\n"));
        CentreDesk desk(dir.path());
        desk.loadSettings();
        QVERIFY(!desk.canFetch());
        QVERIFY(desk.startFetch()); // refused: there are no settings

        QSignalSpy opened(&desk, &CentreDesk::opened);
        QVERIFY(!desk.refusalToStart()); // nothing ran yet
        QVERIFY(!desk.openYear(2026));
        QCOMPARE(desk.busy(), CentreDesk::Busy::Reading);
        const std::optional<Refusal> whileReading = desk.refusalToStart();
        QVERIFY(whileReading && !whileReading->notice);
        const std::optional<Refusal> refused = desk.openYear(2025);
        QVERIFY(refused && refused->notice);
        QCOMPARE(refused->notice->text,
                 "Изчакайте да завърши започнатото и изберете годината отново.");
        QVERIFY(desk.startExport({dir.filePath("r.xlsx"), "h", {0}, {"Изток"}}));
        QVERIFY(desk.startStatisticsExport(dir.filePath("s.xlsx")));
        QVERIFY(opened.wait(10000));
        QCOMPARE(desk.busy(), CentreDesk::Busy::Idle);
        QCOMPARE(desk.year().year(), 2026);
        QCOMPARE(desk.year().units().size(), size_t(1));
        QCOMPARE(desk.year().units()[0].label, QStringLiteral("Изток"));
        QCOMPARE(desk.openCount(), 1);
        QCOMPARE(desk.figures().all.wholeYear.reported, 2);
        const FiguresTable table = desk.figuresTable();
        QCOMPARE(table.labels, (std::vector<QString>{"Изток", "Централа"}));
        QCOMPARE(desk.sourceFolders(), QStringList{QDir(dir.path()).absolutePath()});

        QSignalSpy told(&desk.announcer(), &Announcer::told);
        QVERIFY(!desk.startExport({dir.filePath("r.xlsx"), "h", {1, 0}, {"Изток", "Изток"}}));
        QVERIFY(desk.openYear(2026)); // refused while the export runs
        QTRY_VERIFY_WITH_TIMEOUT(desk.busy() == CentreDesk::Busy::Idle, 20000);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).value<Notice>().text,
                 QStringLiteral("Данните експортирани успешно."));
        QVERIFY(QFileInfo(dir.filePath("r.xlsx")).isFile());
    }

    // A named pipe in place of units.txt: the year opens all the same, the
    // table is read off the window's thread and never waits for a writer, and
    // the panel says why the names are missing.
    // Each unit counts its open faults past the term of the folder's settings
    // (24 hours without settings, or an older file without the line).
    void overdueByUnitWithTheFolderTerm_data()
    {
        QTest::addColumn<QByteArray>("settings"); // null: none
        QTest::addColumn<int>("term");
        QTest::addColumn<std::vector<int>>("units");
        const QByteArray seven = "h\r\nu\r\n\r\n/\r\ntrue\r\n\r\nx\r\n";
        QTest::newRow("no settings") << QByteArray() << 24 << std::vector<int>{1, 2};
        QTest::newRow("an older file") << seven << 24 << std::vector<int>{1, 2};
        QTest::newRow("a term of 48 hours") << seven + "false\r\n\r\n48\r\n12\r\n"
                                            << 48 << std::vector<int>{0, 1};
    }
    void overdueByUnitWithTheFolderTerm()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, term);
        QFETCH(std::vector<int>, units);
        TestDir dir;
        Clock::setFixedNow(QDateTime(QDate(2026, 2, 10), QTime(12, 0)));
        const auto clockBack = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
        // 30 hours open in the one unit; 30 and 60 hours in the other, and one cleared.
        QVERIFY(writeAllBytes(dir.filePath("2026a.dat"),
                              yearFileOf({faultLine({"09.02.2026", "06:00", "a"})})));
        QVERIFY(writeAllBytes(
            dir.filePath("2026b.dat"),
            yearFileOf({faultLine({"09.02.2026", "06:00", "b"}),
                        faultLine({"08.02.2026", "00:00", "c"}),
                        faultLine({"01.02.2026", "00:00", "d", "02.02.2026", "00:00"})})));
        if (!settings.isNull())
            QVERIFY(writeAllBytes(dir.filePath("Quendar.ini"), settings));
        CentreDesk desk(dir.path());
        desk.loadSettings();
        QCOMPARE(desk.repairTermHours(), term);
        QSignalSpy opened(&desk, &CentreDesk::opened);
        QVERIFY(!desk.openYear(2026));
        QVERIFY(opened.wait(10000));
        const CentreDesk::OverdueCounts counts = desk.overdueCounts();
        QCOMPARE(counts.units, units);
        QCOMPARE(counts.all, units[0] + units[1]);
    }

    void pipeForTheNamesTable()
    {
        TestDir dir;
        QVERIFY(writeAllBytes(dir.filePath("2026abc.dat"), twoFaults()));
        const QByteArray pipe = QFile::encodeName(dir.filePath("units.txt"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        // Should anything wait for a writer, one comes after a while, writes
        // nothing and goes, so that the case fails rather than hangs.
        const std::jthread unblock([pipe](std::stop_token stop) {
            for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
                usleep(50000);
            const int fd = open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        });
        CentreDesk desk(dir.path());
        QSignalSpy opened(&desk, &CentreDesk::opened);
        QVERIFY(!desk.openYear(2026));
        QVERIFY(opened.wait(3000));
        QCOMPARE(desk.year().units().size(), size_t(1));
        QCOMPARE(desk.year().units()[0].label, QStringLiteral("abc"));
        QCOMPARE(desk.year().notRead().size(), size_t(1));
        QCOMPARE(desk.year().notRead()[0].filePath, dir.filePath("units.txt"));
        QVERIFY(desk.year().notRead()[0].reason.contains("именуван канал"));
    }

    // Control bytes in a unit's name never reach the statistics workbook: its
    // sheet and chart XML stay well-formed (Python's parser and openpyxl read
    // them back) and hold the name cleaned.
    void controlBytesInANameStayOutOfTheWorkbook()
    {
        TestDir dir;
        QVERIFY(writeAllBytes(dir.filePath("2026abc.dat"), twoFaults()));
        QVERIFY(writeAllBytes(dir.filePath("2026x.dat"), twoFaults()));
        QVERIFY(writeAllBytes(dir.filePath("units.txt"),
                              "abc = Юг\x01\x02 район\nx = Север\x1b\x7f\x0b\n"));
        CentreDesk desk(dir.path());
        QSignalSpy opened(&desk, &CentreDesk::opened);
        QVERIFY(!desk.openYear(2026));
        QVERIFY(opened.wait(10000));
        QCOMPARE(desk.year().units()[0].label, QStringLiteral("Юг район"));
        QCOMPARE(desk.year().units()[1].label, QStringLiteral("Север"));
        QSignalSpy told(&desk.announcer(), &Announcer::told);
        const QString workbook = dir.filePath("units.xlsx");
        QVERIFY(!desk.startStatisticsExport(workbook));
        QVERIFY(told.wait(20000));
        QCOMPARE(told.at(0).at(0).value<Notice>().kind, Notice::Kind::Information);
        QProcess checker;
        checker.setProcessChannelMode(QProcess::MergedChannels);
        checker.start(QStringLiteral(QUENDAR_PYTHON),
                      {QStringLiteral(QUENDAR_TESTS_DIR "/centre/check_workbook_xml.py"), workbook,
                       QStringLiteral("Юг район")});
        QVERIFY(checker.waitForFinished(60000));
        QVERIFY2(checker.exitCode() == 0, checker.readAll().constData());
    }

    void fetchNotices_data()
    {
        QTest::addColumn<FetchOutcome>("outcome");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        FetchOutcome none;
        QTest::newRow("nothing on the server")
            << none << int(Notice::Kind::Warning) << "В сървъра няма архиви на звената за 2026 г.";
        FetchOutcome two;
        two.found = 3;
        two.fetched = QStringList{"2026.dat.zip", "2026abc.dat.zip"};
        two.unchanged = 1;
        QTest::newRow("fetched and unchanged")
            << two << int(Notice::Kind::Information)
            << "Изтеглени архиви: 2. Без промяна от предното изтегляне: 1.";
        FetchOutcome failed = two;
        failed.failedFiles = {{"2026x1.dat.zip", "връзката е прекъсната"}};
        QTest::newRow("one failed")
            << failed << int(Notice::Kind::Warning)
            << "Изтеглени архиви: 2. Без промяна от предното изтегляне: 1.\r\nНе са изтеглени "
               "(остава предишното им копие, ако има такова):\r\n„2026x1.dat.zip“: връзката е "
               "прекъсната";
        FetchOutcome many = two;
        for (int i = 0; i < 12; ++i)
            many.failedFiles.append({QStringLiteral("2026u%1.dat.zip").arg(i), "няма връзка"});
        QString manyText = "Изтеглени архиви: 2. Без промяна от предното изтегляне: 1.\r\nНе са "
                           "изтеглени (остава предишното им копие, ако има такова):";
        for (int i = 0; i < 10; ++i)
            manyText += QStringLiteral("\r\n„2026u%1.dat.zip“: няма връзка").arg(i);
        QTest::newRow("a few of many named")
            << many << int(Notice::Kind::Warning) << manyText + "\r\n… и още 2.";
        FetchOutcome stopped = two;
        stopped.stopped = true;
        stopped.notFetched = 2;
        QTest::newRow("stopped")
            << stopped << int(Notice::Kind::Information)
            << "Изтеглянето е спряно. Изтеглени архиви: 2. Без промяна от предното изтегляне: 1. "
               "Не са изтеглени: 2 (остава предишното им копие, ако има такова).";
        FetchOutcome stoppedAtStart;
        stoppedAtStart.stopped = true;
        QTest::newRow("stopped before the listing")
            << stoppedAtStart << int(Notice::Kind::Information)
            << "Изтеглянето е спряно. Изтеглени архиви: 0. Без промяна от предното изтегляне: 0.";
        FetchOutcome refused;
        refused.fail(FetchOutcome::Failure::Login, "Грешка при влизане");
        QTest::newRow("refused as a whole")
            << refused << int(Notice::Kind::Error) << "Грешка при влизане";
    }
    void firstYear_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("thisYear");
        QTest::addColumn<int>("opened");
        QTest::newRow("this year's files")
            << QStringList{"2026.dat", "2027u1.dat.zip"} << 2027 << 2027;
        QTest::newRow("none yet in January")
            << QStringList{"2025.dat", "2026a.dat.zip"} << 2027 << 2026;
        QTest::newRow("an earlier year beats a later one")
            << QStringList{"2024.dat", "2030.dat"} << 2027 << 2024;
        QTest::newRow("only later years") << QStringList{"2030.dat", "2031.dat"} << 2027 << 2031;
        QTest::newRow("an empty folder") << QStringList{} << 2027 << 2027;
    }
    void firstYear()
    {
        QFETCH(QStringList, files);
        QFETCH(int, thisYear);
        QFETCH(int, opened);
        TestDir dir;
        for (const QString& name : files)
            QVERIFY(writeAllBytes(dir.filePath(name),
                                  name.endsWith(".zip") ? QByteArray("PK") : QByteArray()));
        const CentreDesk desk(dir.path());
        QCOMPARE(desk.firstYear(thisYear), opened);
    }

    void fetchNotices()
    {
        QFETCH(FetchOutcome, outcome);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const Notice notice = fetchNotice(outcome, 2026);
        QCOMPARE(int(notice.kind), kind);
        QCOMPARE(notice.text, text);
    }
};

QTEST_GUILESS_MAIN(TestCentreDesk)
#include "tst_centredesk.moc"
