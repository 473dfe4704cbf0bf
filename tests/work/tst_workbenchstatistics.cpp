// The statistics export as a step of the work on the open year: it is an
// export (one busy state with the report's), told as the report is, and it
// writes the figures of the year as they were when it started.
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include "common/Clock.h"
#include "records/FaultYear.h"
#include "records/YearFile.h"
#include "stats/StatisticsTexts.h"
#include "work/Workbench.h"

#include <QSignalSpy>
#include <QtTest>

using Busy = Workbench::Busy;

class tst_WorkbenchStatistics final : public QObject {
    Q_OBJECT
private slots:
    void exportIsAnExport();
    void figuresFollowTheYear();
    void figuresAreDrawnAtTheClocksNow();
};

namespace {

RecordList twoFaults()
{
    return {faultLine({"02.03.2026", "08:00", "Шум", "02.03.2026", "09:30", "Кабел"}),
            faultLine({"05.03.2026", "10:00", "Няма сигнал"})};
}

} // namespace

void tst_WorkbenchStatistics::exportIsAnExport()
{
    TestDir dir;
    QVERIFY(writeAllBytes(yearFileName(2026, {}), yearFileOf(twoFaults())));
    Workbench work;
    QVERIFY(!work.openYear(2026));
    QStringList told;
    connect(&work.announcer(), &Announcer::told, this,
            [&told](const Notice& n) { told.append(n.text); });
    QSignalSpy states(&work, &Workbench::busyChanged);

    const QString name = dir.filePath(QStringLiteral("s.xlsx"));
    QVERIFY(!work.startStatisticsExport(name));
    QCOMPARE(work.busy(), Busy::Exporting);
    // While it runs, a second export is the first one still going, and a save waits.
    const auto again = work.startStatisticsExport(name);
    QVERIFY(again && !again->notice);
    const auto save = work.startSave();
    QVERIFY(save && save->notice);
    QCOMPARE(
        save->notice->text,
        QStringLiteral("Данните още се експортират. Запазете, когато експортирането приключи."));

    QTRY_COMPARE_WITH_TIMEOUT(work.busy(), Busy::Idle, 30000);
    QCOMPARE(told, QStringList{QStringLiteral("Данните експортирани успешно.")});
    QCOMPARE(states.count(), 2);
    QVERIFY(QFileInfo(name).size() > 0);
}

void tst_WorkbenchStatistics::figuresFollowTheYear()
{
    TestDir dir;
    QVERIFY(writeAllBytes(yearFileName(2026, {}), yearFileOf(twoFaults())));
    Workbench work;
    QVERIFY(!work.openYear(2026));
    QCOMPARE(work.statistics().months[2].reported, 2);
    QCOMPARE(work.statistics().months[2].median, std::optional<Minutes>(90));
    work.year().add(faultLine({"06.03.2026", "10:00", "Шум", "06.03.2026", "10:30", "Кабел"}));
    QCOMPARE(work.statistics().months[2].reported, 3);
    QCOMPARE(work.statistics().months[2].median, std::optional<Minutes>(30));
    QVERIFY(work.year().remove(0, work.year().lines().at(0)));
    QCOMPARE(work.statistics().months[2].reported, 2);
    QCOMPARE(work.statistics().months[2].median, std::optional<Minutes>(30));
}

// "Now" is the clock's: a cleared moment after it is no repair yet, one
// before it is.
void tst_WorkbenchStatistics::figuresAreDrawnAtTheClocksNow()
{
    TestDir dir;
    QVERIFY(writeAllBytes(
        yearFileName(2026, {}),
        yearFileOf({faultLine({"02.03.2026", "08:00", "Шум", "02.07.2026", "08:00", "Кабел"})})));
    Workbench work;
    QVERIFY(!work.openYear(2026));
    Clock::setFixedNow(QDateTime(QDate(2026, 6, 16), QTime(12, 0)));
    YearStatistics stats = work.statistics();
    QCOMPARE(stats.wholeYear.timed, 0);
    QCOMPARE(stats.wholeYear.openAtEnd, std::optional<int>(1));
    QCOMPARE(leftOutNote(stats),
             QStringLiteral("1 повреда с дата на отстраняване в бъдещето не е включена"));
    Clock::setFixedNow(QDateTime(QDate(2026, 7, 2), QTime(8, 0)));
    stats = work.statistics();
    Clock::setFixedNow(std::nullopt);
    QCOMPARE(stats.wholeYear.timed, 1);
    QCOMPARE(stats.wholeYear.median, std::optional<Minutes>(122 * MinutesPerDay));
    QCOMPARE(stats.wholeYear.openAtEnd, std::optional<int>(0));
    QCOMPARE(leftOutNote(stats), QString());
}

QTEST_GUILESS_MAIN(tst_WorkbenchStatistics)
#include "tst_workbenchstatistics.moc"
