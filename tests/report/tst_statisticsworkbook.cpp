// The statistics workbook read back by openpyxl: every figure of a small
// year, the charts with their series and the print setup; the file-name
// rule and a folder where no file can be made.
#include "report/ReportWriter.h"
#include "report/StatisticsWorkbook.h"
#include "stats/StatisticsTexts.h"
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

QByteArray fault(const QString& reported, const QString& cleared, const QString& cause)
{
    const QStringList in = reported.split(u' ');
    const QStringList out =
        cleared.isEmpty() ? QStringList{QString(), QString()} : cleared.split(u' ');
    return faultLine({in.value(0), in.value(1), QStringLiteral("Няма сигнал"), out.value(0),
                      out.value(1), cause, QStringLiteral("техник Петров")});
}

// No value becomes null and not 0, so the checker can tell a figure that does not exist from a
// true zero.
QJsonValue json(std::optional<int> v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
// The cast picks the whole-number form of QJsonValue for minutes.
QJsonValue json(std::optional<Minutes> v)
{
    return v ? QJsonValue(qint64(*v)) : QJsonValue();
}
QJsonValue json(std::optional<double> v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

QJsonArray periodRow(const QString& label, const PeriodFigures& f)
{
    return {label,
            f.reported,
            f.cleared,
            json(f.openAtEnd),
            json(f.median),
            json(f.percentile80),
            json(f.percentile95),
            json(f.within24Hours),
            json(f.within48Hours),
            json(f.withinTerm),
            json(f.longestOpen)};
}

QJsonObject expectedOf(const YearStatistics& stats)
{
    QJsonArray rows;
    const std::vector<QStringList> texts = statisticsRows(stats);
    for (int m = 0; m < 12; ++m)
        rows.append(periodRow(texts[std::size_t(m)].at(0), stats.months[m]));
    rows.append(periodRow(wholeYearLabel(), stats.wholeYear));
    QJsonArray causes;
    for (const CauseFigures& c : stats.topCauses)
        causes.append(QJsonArray{c.text, c.count, json(c.median)});
    return {{"heading", statisticsHeading(stats.year)},
            {"rows", rows},
            {"note", leftOutNote(stats)},
            {"causes", causes},
            {"term_heading", withinTermHeading(stats.repairTermHours)}};
}

// The centre's year by units, as the workbook should show it: a row a unit
// of its whole year, the centre's row of all faults, its note and causes.
QJsonObject expectedOf(int year, const std::vector<QString>& names,
                       const std::vector<PeriodFigures>& units, const YearStatistics& centre)
{
    QJsonArray rows;
    for (size_t u = 0; u < units.size(); ++u)
        rows.append(periodRow(names[u], units[u]));
    rows.append(periodRow(QStringLiteral("Централа"), centre.wholeYear));
    QJsonArray causes;
    for (const CauseFigures& c : centre.topCauses)
        causes.append(QJsonArray{c.text, c.count, json(c.median)});
    return {{"heading", QStringLiteral("Статистика по звена за %1 г.").arg(year)},
            {"label_heading", QStringLiteral("Звено")},
            {"counts_chart", QStringLiteral("Повреди по звена")},
            {"rows", rows},
            {"note", leftOutNote(centre)},
            {"causes", causes}};
}

QString workbookProblems(const QString& workbook, const QJsonObject& expected)
{
    QTemporaryDir dir;
    const QString expectedPath = dir.filePath(QStringLiteral("expected.json"));
    QFile file(expectedPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(expected).toJson()) < 0)
        return QStringLiteral("cannot write %1").arg(expectedPath);
    file.close();
    QProcess checker;
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(
        QStringLiteral(QUENDAR_PYTHON),
        {QStringLiteral(QUENDAR_TESTS_DIR "/report/check_statistics.py"), workbook, expectedPath});
    if (!checker.waitForFinished(60000))
        return QStringLiteral("the checker did not finish: %1").arg(checker.errorString());
    const QString output = QString::fromUtf8(checker.readAll());
    if (checker.exitStatus() != QProcess::NormalExit || checker.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the checker failed") : output;
    return {};
}

// A fixed moment keeps the age of open faults the same on whatever day the tests run. The fault
// reported on 10.01.2026 at 08:00, for example, is then 64 days and 90 minutes old.
const QDateTime Now(QDate(2026, 3, 15), QTime(9, 30));

} // namespace

class tst_StatisticsWorkbook final : public QObject {
    Q_OBJECT
private slots:
    void figuresReadBack_data();
    void figuresReadBack();
    void unitsReadBack();
    void printsOnWholePages();
    void chartsPrintWholeOnOnePage_data();
    void chartsPrintWholeOnOnePage();
    void noFileInAFolderThatTakesNone();
};

void tst_StatisticsWorkbook::figuresReadBack_data()
{
    QTest::addColumn<RecordList>("lines");
    QTest::addColumn<int>("term");
    const RecordList underWay = {
        fault("10.01.2026 08:00", "", ""),
        fault("20.01.2026 08:00", "05.02.2026 08:00", "Мокър кабел"),
        fault("28.02.2026 12:00", "28.02.2026 13:00", "Подменена платка"),
        fault("01.03.2026 12:00", "01.03.2026 14:30", "подменена платка"),
        fault("02.03.2026 12:00", "02.03.2026 11:00", "Авария"),
        fault("03.03.2026 12:00", "03.03.2026 1:00", "Авария"),
        fault("04.03.2026 12:00", "05.03.2026 23:00", "Авария"),
    };
    QTest::newRow("a year under way") << underWay << 24;
    QTest::newRow("a repair term of 36 hours") << underWay << 36;
    QTest::newRow("an empty year") << RecordList{} << 24;
    QTest::newRow("nothing cleared") << RecordList{fault("02.02.2026 08:00", "", "")} << 24;
}

void tst_StatisticsWorkbook::figuresReadBack()
{
    QFETCH(RecordList, lines);
    QFETCH(int, term);
    TestDir dir;
    const YearStatistics stats = computeYearStatistics(lines, 2026, Now, term);
    const QString name = reportFileName(dir.filePath(QStringLiteral("Статистика 2026")));
    QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("Статистика 2026.xlsx"));
    const ReportResult written = writeStatisticsFile(name, stats);
    QVERIFY2(written.ok(), qPrintable(written.detail));
    const QString problems = workbookProblems(name, expectedOf(stats));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(name).fileName()});
}

// The centre's workbook: one row a unit with its whole year, the centre's
// row of all faults together below them, the centre's note and causes, the
// charts of the units.
void tst_StatisticsWorkbook::unitsReadBack()
{
    const RecordList east = {fault("10.01.2026 08:00", "10.01.2026 09:00", "Мокър кабел"),
                             fault("20.02.2026 08:00", "", "")};
    const RecordList west = {fault("01.03.2026 12:00", "03.03.2026 14:30", "мокър кабел"),
                             fault("02.03.2026 12:00", "02.03.2026 11:00", "Авария"),
                             fault("05.03.2026 10:00", "05.03.2026 10:45", "Подменена платка")};
    const std::vector<QString> names = {QStringLiteral("Звено Изток"),
                                        QStringLiteral("Районно звено Северозападна България"),
                                        QStringLiteral("Звено без повреди")};
    const std::vector<PeriodFigures> units = {
        computeYearStatistics(east, 2026, Now).wholeYear,
        computeYearStatistics(west, 2026, Now).wholeYear,
        computeYearStatistics(RecordList{}, 2026, Now).wholeYear};
    const YearStatistics centre = computeYearStatistics(east + west, 2026, Now);
    TestDir dir;
    const QString name = dir.filePath(QStringLiteral("звена.xlsx"));
    const ReportResult written = writeStatisticsFile(name, unitsTable(2026, names, units, centre));
    QVERIFY2(written.ok(), qPrintable(written.detail));
    const QString problems = workbookProblems(name, expectedOf(2026, names, units, centre));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// LibreOffice opens the workbook and prints it one page wide: every page
// A4 landscape, the table's first and last columns on the first page.
void tst_StatisticsWorkbook::printsOnWholePages()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    TestDir dir;
    RecordList lines;
    for (int m = 1; m <= 12; ++m)
        lines << fault(QStringLiteral("03.%1.2026 08:00").arg(m, 2, 10, QLatin1Char('0')),
                       QStringLiteral("04.%1.2026 09:30").arg(m, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Подменена платка"));
    const QString name = dir.filePath(QStringLiteral("statistics.xlsx"));
    QVERIFY(writeStatisticsFile(name, computeYearStatistics(lines, 2026, Now)).ok());

    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), name});
    QVERIFY(convert.waitForFinished(240000));
    const QString pdf = dir.filePath(QStringLiteral("statistics.pdf"));
    QVERIFY2(QFileInfo::exists(pdf), convert.readAll().constData());

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("99"), pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAll());
    const QRegularExpression pageSize(
        QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    int pages = 0;
    for (auto it = pageSize.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch page = it.next();
        ++pages;
        // A4 landscape: 842 x 595 points.
        QCOMPARE(qRound(page.captured(1).toDouble()), 842);
        QCOMPARE(qRound(page.captured(2).toDouble()), 595);
    }
    QVERIFY2(pages >= 1, qPrintable(text));

    QProcess firstPage;
    firstPage.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), pdf, QStringLiteral("-")});
    QVERIFY(firstPage.waitForFinished(60000));
    const QString page1 = QString::fromUtf8(firstPage.readAll());
    QVERIFY2(page1.contains(QStringLiteral("Статистика за 2026 г.")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("Период")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("неотстранена")), qPrintable(page1)); // column J
    QVERIFY2(page1.contains(QStringLiteral("Декември")), qPrintable(page1));
}

namespace {

// A word that LibreOffice printed, where it stands on its page (points).
struct PrintedWord {
    int page;
    double left, top, right, bottom;
    QString text;
};

struct PrintedPages {
    int count = 0;
    double width = 0;
    double height = 0;
    std::vector<PrintedWord> words;

    // The words of a page with that text.
    std::vector<PrintedWord> find(int page, const QString& text) const
    {
        std::vector<PrintedWord> found;
        for (const PrintedWord& word : words)
            if (word.page == page && word.text == text)
                found.push_back(word);
        return found;
    }
    // Whether the page holds a chart whole: its title's word below the
    // heading rows that every page repeats and, some way below it, its
    // legend's word inside the page.
    bool holdsWhole(int page, const QString& title, const QString& legend) const
    {
        double headings = 0; // the foot of the first "Съобщени": the heading row
        for (const PrintedWord& word : find(page, QStringLiteral("Съобщени")))
            headings = headings == 0 ? word.bottom : std::min(headings, word.bottom);
        for (const PrintedWord& top : find(page, title))
            for (const PrintedWord& bottom : find(page, legend))
                if (top.top > headings && bottom.top > top.top + 100 && bottom.bottom <= height)
                    return true;
        return false;
    }
};

// The workbook printed to PDF by LibreOffice, its words with their boxes.
// A drawing that a page's cells do not reach is written there too, clipped
// out of sight (under the repeated heading rows, or below the page's last
// row): what counts is a page where the whole of it lies in the open.
PrintedPages printWorkbook(const QString& office, const QString& name, const QString& folder)
{
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + folder + "/profile",
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"), QStringLiteral("--outdir"), folder, name});
    convert.waitForFinished(240000);
    const QString pdf = folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + ".pdf";
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    boxes.waitForFinished(60000);
    const QString html = QString::fromUtf8(boxes.readAll());
    PrintedPages printed;
    const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++printed.count;
            printed.width = m.captured(1).toDouble();
            printed.height = m.captured(2).toDouble();
            continue;
        }
        printed.words.push_back({printed.count, m.captured(3).toDouble(), m.captured(4).toDouble(),
                                 m.captured(5).toDouble(), m.captured(6).toDouble(),
                                 m.captured(7)});
    }
    return printed;
}

} // namespace

// Each chart is printed whole on one page: its title and its legend on the
// same page, nothing past the page's right edge; a table of many units
// takes its own pages before them.
void tst_StatisticsWorkbook::chartsPrintWholeOnOnePage_data()
{
    QTest::addColumn<int>("units"); // 0: the months of one unit's year
    QTest::newRow("the months of a year") << 0;
    QTest::newRow("three units, one with a long name") << 3;
    QTest::newRow("sixty units over pages") << 60;
}

void tst_StatisticsWorkbook::chartsPrintWholeOnOnePage()
{
    QFETCH(int, units);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    // Five causes and a note of what was left out, as a real year has.
    const QStringList causes = {"Подменена платка", "Мокър кабел", "Авария", "Окислен контакт",
                                "Прекъснат кабел"};
    RecordList lines;
    for (int m = 1; m <= 12; ++m)
        for (int c = 0; c <= m % 5; ++c)
            lines << fault(QStringLiteral("03.%1.2026 08:00").arg(m, 2, 10, QLatin1Char('0')),
                           QStringLiteral("04.%1.2026 09:30").arg(m, 2, 10, QLatin1Char('0')),
                           causes[c]);
    lines << fault(QStringLiteral("31.02.2026 08:00"), QString(), QString());
    const YearStatistics stats = computeYearStatistics(lines, 2026, Now);
    FiguresTable table = monthsTable(stats);
    if (units > 0) {
        std::vector<QString> names;
        for (int u = 0; u < units; ++u)
            names.push_back(u == 0 ? QStringLiteral("Районно звено Северозападна България")
                                   : QStringLiteral("Звено %1").arg(u));
        table = unitsTable(2026, names, std::vector<PeriodFigures>(size_t(units), stats.wholeYear),
                           stats);
    }
    TestDir dir;
    const QString name = dir.filePath(QStringLiteral("statistics.xlsx"));
    QVERIFY(writeStatisticsFile(name, table).ok());
    const PrintedPages printed = printWorkbook(office, name, dir.path());
    QVERIFY2(!printed.words.empty(), "LibreOffice printed nothing");

    // The counts' title ("Повреди по ...") over its legend ("Отстранени"),
    // the hours' title and legend, both "... (часове)".
    int countsPage = 0;
    int hoursPage = 0;
    for (int page = 1; page <= printed.count; ++page) {
        if (printed.holdsWhole(page, QStringLiteral("Повреди"), QStringLiteral("Отстранени")))
            countsPage = page;
        if (printed.holdsWhole(page, QStringLiteral("(часове)"), QStringLiteral("(часове)")))
            hoursPage = page;
    }
    QVERIFY2(countsPage > 0, "no page holds the whole chart of counts");
    QVERIFY2(hoursPage > 0, "no page holds the whole chart of hours");
    // Nothing of the charts lies right of the table's last column, whose
    // heading ends "(ч:мм)".
    double tableRight = 0;
    for (const PrintedWord& word : printed.find(countsPage, QStringLiteral("(ч:мм)")))
        tableRight = std::max(tableRight, word.right);
    QVERIFY(tableRight > 0);
    const double chartsTop = printed.find(countsPage, QStringLiteral("Повреди")).front().top;
    for (const PrintedWord& word : printed.words)
        if (word.page == countsPage && word.top >= chartsTop)
            QVERIFY2(word.right <= tableRight + 1,
                     qPrintable(QStringLiteral("%1 ends at %2, the table at %3")
                                    .arg(word.text)
                                    .arg(word.right)
                                    .arg(tableRight)));
}

void tst_StatisticsWorkbook::noFileInAFolderThatTakesNone()
{
    TestDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("closed"));
    const QString closed = dir.filePath(QStringLiteral("closed"));
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(closed).isWritable())
        QSKIP("the folder stays writable (running as root)");
    const ReportResult written = writeStatisticsFile(
        closed + QStringLiteral("/s.xlsx"), computeYearStatistics(RecordList{}, 2026, Now));
    QVERIFY(!written.ok());
    QVERIFY(QDir(closed).isEmpty(QDir::Files | QDir::Hidden));
    QFile::setPermissions(closed,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(tst_StatisticsWorkbook)
#include "tst_statisticsworkbook.moc"
