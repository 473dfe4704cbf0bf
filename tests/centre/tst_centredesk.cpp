// The centre's desk without a window: reading a folder off the window's
// thread, one step at a time, and what a download tells.
#include "centre/CentreDesk.h"
#include "centre/CentreFetch.h"
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include <QSignalSpy>
#include <QtTest>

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
        QVERIFY(!desk.startFetch());

        QSignalSpy opened(&desk, &CentreDesk::opened);
        QVERIFY(desk.openYear(2026));
        QCOMPARE(desk.busy(), CentreDesk::Busy::Reading);
        QVERIFY(!desk.openYear(2025));
        QVERIFY(!desk.startExport({dir.filePath("r.xlsx"), "h", {0}, {"Изток"}}));
        QVERIFY(!desk.startStatisticsExport(dir.filePath("s.xlsx")));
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

        QSignalSpy told(&desk, &CentreDesk::told);
        QVERIFY(desk.startExport({dir.filePath("r.xlsx"), "h", {1, 0}, {"Изток", "Изток"}}));
        QVERIFY(!desk.openYear(2026));
        QTRY_VERIFY_WITH_TIMEOUT(desk.busy() == CentreDesk::Busy::Idle, 20000);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).value<Notice>().text, QStringLiteral("Данните експортирани успешно."));
        QVERIFY(QFileInfo(dir.filePath("r.xlsx")).isFile());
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
        FetchOutcome refused;
        refused.failure = FetchOutcome::Failure::Login;
        refused.text = "Грешка при влизане";
        QTest::newRow("refused as a whole") << refused << int(Notice::Kind::Error) << "Грешка при влизане";
    }
    void firstYear_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("thisYear");
        QTest::addColumn<int>("opened");
        QTest::newRow("this year's files") << QStringList{"2026.dat", "2027u1.dat.zip"} << 2027 << 2027;
        QTest::newRow("none yet in January") << QStringList{"2025.dat", "2026a.dat.zip"} << 2027 << 2026;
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
            QVERIFY(writeAllBytes(dir.filePath(name), name.endsWith(".zip") ? QByteArray("PK") : QByteArray()));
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
