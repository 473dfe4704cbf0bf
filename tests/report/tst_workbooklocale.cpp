// The numbers in the workbooks, whatever the locale: the cells' values, the
// column widths, the row heights, the page margins and the charts' cached
// values of the sheet and chart XML are written with a decimal point under
// the users' locale as under C. The workbook library writes its numbers
// with the C runtime, which follows LC_NUMERIC: the program keeps it "C"
// after Qt has set every category from the environment.
#include "common/NumberLocale.h"
#include "common/ZipArchive.h"
#include "report/ReportWriter.h"
#include "report/StatisticsWorkbook.h"
#include "support/FaultLines.h"
#include "support/TestDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// The users' locale and the plain one, by the names the C runtime of each
// platform knows them.
#ifdef Q_OS_WIN
const QByteArray UsersLocale = "Bulgarian_Bulgaria.1251";
const QByteArray PlainLocale = "C";
#else
const QByteArray UsersLocale = "bg_BG.UTF-8";
const QByteArray PlainLocale = "C.UTF-8";
#endif

// The C runtime's locale as the test found it, back when the case ends.
class LocaleOfTheCase final {
public:
    LocaleOfTheCase() : m_before(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleOfTheCase() { std::setlocale(LC_ALL, m_before.c_str()); }
    Q_DISABLE_COPY_MOVE(LocaleOfTheCase)

    // As QApplication does: every category from the locale named.
    static bool set(const QByteArray& locale)
    {
        return std::setlocale(LC_ALL, locale.constData()) != nullptr;
    }

private:
    std::string m_before;
};

QString formatted(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return QString::fromLatin1(text);
}

QByteArray fault(const QString& reported, const QString& cleared, const QString& cause)
{
    const QStringList in = reported.split(u' ');
    const QStringList out = cleared.split(u' ');
    return faultLine({in.value(0), in.value(1), QStringLiteral("Няма сигнал"), out.value(0),
                      out.value(1), cause, QStringLiteral("техник Петров")});
}

// Repair times of 1 h 30 min, 2 h 15 min and 26 h 45 min: fractions of a
// day in the cells, fractional hours in the chart.
YearStatistics sampleStatistics()
{
    const RecordList lines = {
        fault("03.01.2026 08:00", "03.01.2026 09:30", "Мокър кабел"),
        fault("10.02.2026 10:00", "10.02.2026 12:15", "Подменена платка"),
        fault("20.02.2026 07:00", "21.02.2026 09:45", "Мокър кабел"),
    };
    return computeYearStatistics(lines, 2026, QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
}

ReportContent sampleReport()
{
    return {QStringLiteral("Повреди за месец Март 2026 г."),
            {{"05.03.2026", "07:30", "Няма сигнал\nна линия 3", "Иванов 2233", "05.03.2026",
              "09:15", "Сменена платка"},
             {"06.03.2026", "10:00", "Шум", "", "", "", ""}}};
}

// The sheet and chart parts of a workbook, by name.
QMap<QString, QByteArray> xmlParts(const QString& workbook)
{
    QFile file(workbook);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    ZipArchive archive(bytes);
    QMap<QString, QByteArray> parts;
    const qint64 count = archive.isOpen() ? archive.entryCount() : 0;
    for (qint64 i = 0; i < count; ++i) {
        const std::optional<ZipEntryInfo> entry = archive.entryInfo(i);
        if (!entry || (!entry->name.startsWith(QLatin1String("xl/worksheets/")) &&
                       !entry->name.startsWith(QLatin1String("xl/charts/"))))
            continue;
        QByteArray xml;
        if (archive.readEntry(i, xml))
            parts.insert(entry->name, xml);
    }
    return parts;
}

// The numbers of an XML part written with a decimal comma: attribute values
// and element texts such as width="11,7109375" or <v>0,0625</v>.
QStringList decimalCommas(const QByteArray& xml)
{
    static const QRegularExpression comma(QStringLiteral(R"((?:="|>)-?\d+,\d+(?=["<]))"));
    QStringList found;
    for (const QRegularExpressionMatch& m : comma.globalMatch(QString::fromUtf8(xml)))
        found << m.captured();
    return found;
}

struct NumberKind {
    const char* what;
    const char* pattern; // a number of this kind written with a decimal point
};

// What each workbook holds that has a fraction, and so shows its decimal sign.
const NumberKind SheetKinds[] = {
    {"column width", R"(<col [^>]*width="\d+\.\d+")"},
    {"row height", R"(<row [^>]*ht="\d+\.\d+")"},
    {"page margins", R"(<pageMargins left="\d+\.\d+" right="\d+\.\d+")"},
};
const NumberKind StatisticsKinds[] = {
    {"cell value", R"(<v>\d*\.\d+</v>)"},
};
const NumberKind ChartKinds[] = {
    {"cached chart value", R"(<c:v>\d+\.\d+</c:v>)"},
};

// The numbers of the workbook that do not read as the format wants them.
QStringList numberProblems(const QString& workbook, bool statistics)
{
    const QMap<QString, QByteArray> parts = xmlParts(workbook);
    QStringList problems;
    QByteArray sheets, charts;
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        for (const QString& number : decimalCommas(*part))
            problems << QStringLiteral("%1: %2").arg(part.key(), number);
        (part.key().startsWith(QLatin1String("xl/charts/")) ? charts : sheets) += *part;
    }
    const auto require = [&problems](const QByteArray& xml, const NumberKind& kind) {
        if (!QString::fromUtf8(xml).contains(QRegularExpression(QLatin1String(kind.pattern))))
            problems << QStringLiteral("no %1 with a decimal point").arg(QLatin1String(kind.what));
    };
    if (sheets.isEmpty())
        problems << QStringLiteral("no worksheet in %1").arg(workbook);
    for (const NumberKind& kind : SheetKinds)
        require(sheets, kind);
    if (statistics) {
        for (const NumberKind& kind : StatisticsKinds)
            require(sheets, kind);
        for (const NumberKind& kind : ChartKinds)
            require(charts, kind);
    }
    return problems;
}

} // namespace

class tst_WorkbookLocale final : public QObject {
    Q_OBJECT
private slots:
    void startKeepsNumbersInC_data();
    void startKeepsNumbersInC();
    void numbersInTheWorkbooks_data();
    void numbersInTheWorkbooks();
};

void tst_WorkbookLocale::startKeepsNumbersInC_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("unfixed");
    QTest::newRow("bg_BG") << UsersLocale << QStringLiteral("0,25");
    QTest::newRow("C") << PlainLocale << QStringLiteral("0.25");
}

// The users' locale writes a decimal comma until the start-up puts the
// numbers back to C; the other categories stay as the locale set them.
void tst_WorkbookLocale::startKeepsNumbersInC()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, unfixed);
    const LocaleOfTheCase restore;
    QVERIFY2(LocaleOfTheCase::set(locale), locale.constData());
    QCOMPARE(formatted(0.25), unfixed);
    keepNumbersInCLocale();
    QCOMPARE(formatted(0.25), QStringLiteral("0.25"));
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    QCOMPARE(QByteArray(std::setlocale(LC_COLLATE, nullptr)), locale);
}

void tst_WorkbookLocale::numbersInTheWorkbooks_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("bg_BG, as the program starts") << UsersLocale << true << false;
    QTest::newRow("C, as the program starts") << PlainLocale << true << false;
    // What the checks catch: the numbers follow the locale without the start-up.
    QTest::newRow("bg_BG, without the start-up") << UsersLocale << false << true;
}

void tst_WorkbookLocale::numbersInTheWorkbooks()
{
    QFETCH(QByteArray, locale);
    QFETCH(bool, started);
    QFETCH(bool, damaged);
    TestDir dir;
    const LocaleOfTheCase restore;
    QVERIFY2(LocaleOfTheCase::set(locale), locale.constData());
    if (started)
        keepNumbersInCLocale();

    const QString report = dir.filePath(QStringLiteral("report.xlsx"));
    const QString statistics = dir.filePath(QStringLiteral("statistics.xlsx"));
    const ReportResult reportWritten = writeReportFile(report, sampleReport());
    QVERIFY2(reportWritten.ok(), qPrintable(reportWritten.detail));
    const ReportResult statisticsWritten = writeStatisticsFile(statistics, sampleStatistics());
    QVERIFY2(statisticsWritten.ok(), qPrintable(statisticsWritten.detail));

    const QStringList problems = numberProblems(report, false) + numberProblems(statistics, true);
    if (damaged)
        QVERIFY2(!problems.isEmpty(), "the numbers did not follow the locale");
    else
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_WorkbookLocale)
#include "tst_workbooklocale.moc"
