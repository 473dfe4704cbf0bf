// The report's rows: fields taken from the records through the grid's
// indexes, line breaks made cell line feeds, and the row heights that fit them.
#include "common/Cp1251.h"
#include "report/ReportTable.h"
#include "report/ReportWriter.h"
#include "report/RowHeights.h"
#include "support/FaultLines.h"

#include <QtTest>
#include <vector>

// Checks the pure functions between stored fault records and the printed table: texts and row
// choice first, then file names and row heights, with no file written. Each function ending in
// _data fills a table, and Qt Test runs the function of the same name once per row, handing values
// over by column name. The index tests share three constant records and build their expected rows
// with reportRowOf, which one test checks against literal texts. The metatype declaration lets an
// index list be a value in such a table.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Fields are parted by "^", and valid indexes are 0 to 2. The first record has all its fields and
// a stored line break in the third; the second is empty from the fourth field on.
const RecordList Records = {
    cp1251("05.03.2010^07:30^Няма сигнал\f\tна линия 3^05.03.2010^09:15^Сменена платка^Иванов "
           "2233^бележка^"),
    cp1251("06.03.2010^10:00^Шум^^^^^^"),
    cp1251("07.03.2010^11:00^Прекъсване^08.03.2010^12:00^Кабел^Петров^^"),
};

} // namespace

class tst_ReportTable final : public QObject {
    Q_OBJECT
private slots:
    void lineBreaksForExcel_data();
    void lineBreaksForExcel();
    void rowOfRecordTakesFieldsInReportOrder();
    void collectExportRows_data();
    void collectExportRows();
    void unitsGoWithTheirRows();
    void badIndexFails_data();
    void badIndexFails();
    void reportFileName_data();
    void reportFileName();
    void wrappedLineCount_data();
    void wrappedLineCount();
    void rowHeightFitsTallestCell();
};

void tst_ReportTable::lineBreaksForExcel_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("cell");
    QTest::newRow("no break") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("stored break") << QByteArray("a\f\tb") << QByteArray("a\nb");
    QTest::newRow("three lines") << QByteArray("a\f\tb\f\tc") << QByteArray("a\nb\nc");
    // Code 9 alone makes the line feed and code 12 is dropped, so the stored pair gives one line
    // feed and not two.
    QTest::newRow("lone 9") << QByteArray("a\tb") << QByteArray("a\nb");
    QTest::newRow("lone 12") << QByteArray("a\fb") << QByteArray("ab");
    // In CP1251 these letters are bytes above 127 (я is 255), which must pass through unchanged.
    QTest::newRow("Cyrillic kept") << cp1251("ъ\f\tя") << cp1251("ъ\nя");
}

void tst_ReportTable::lineBreaksForExcel()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, cell);
    QCOMPARE(LineBreaksForExcel(stored), cell);
}

void tst_ReportTable::rowOfRecordTakesFieldsInReportOrder()
{
    const ReportRow row = reportRowOf(Records[0]);
    // The stored order is changed: the seventh field, "Иванов 2233", comes fourth, before the
    // clearing date and time and the cause. The eighth field, "бележка", is not in the report.
    const ReportRow expected = {"05.03.2010", "07:30", "Няма сигнал\nна линия 3", "Иванов 2233",
                                "05.03.2010", "09:15", "Сменена платка"};
    QCOMPARE(row, expected);
}

void tst_ReportTable::collectExportRows_data()
{
    QTest::addColumn<std::vector<int>>("indexes");
    QTest::addColumn<QList<int>>("recordsTaken"); // -1: the row of empty texts

    // An index given twice gives its row twice; nothing is merged.
    QTest::newRow("5 faults") << std::vector<int>{0, 1, 2, 0, 1} << QList<int>{0, 1, 2, 0, 1};
    // No indexes still give one row, so the report of an empty period has a line under its
    // headings.
    QTest::newRow("empty period") << std::vector<int>{} << QList<int>{-1};
    QTest::newRow("sorted order kept") << std::vector<int>{2, 1, 0} << QList<int>{2, 1, 0};
}

void tst_ReportTable::collectExportRows()
{
    QFETCH(std::vector<int>, indexes);
    QFETCH(QList<int>, recordsTaken);
    const ExportRows result = ::collectExportRows(indexes, Records);
    QVERIFY2(result.status.ok(), qPrintable(result.status.detail));
    QCOMPARE(result.rows.size(), size_t(recordsTaken.size()));
    for (qsizetype k = 0; k < recordsTaken.size(); ++k) {
        const ReportRow expected =
            recordsTaken[k] < 0 ? ReportRow{} : reportRowOf(Records[recordsTaken[k]]);
        QCOMPARE(result.rows[k], expected);
    }
}

// The centre's listing names each fault's unit: the units stay with their
// rows; units that do not match the listing fail it.
void tst_ReportTable::unitsGoWithTheirRows()
{
    const std::vector<QString> units = {QStringLiteral("Звено Б"), QStringLiteral("Звено А")};
    const ReportContent content =
        reportContentOf(QStringLiteral("Повреди"), ::collectExportRows({2, 0}, Records, units));
    QCOMPARE(content.units, units);
    QCOMPARE(content.columnCount(), 8);
    QCOMPARE(content.rows.at(0), reportRowOf(Records[2]));
    QVERIFY(!::collectExportRows({2, 0, 1}, Records, units).status.ok());
    QCOMPARE(reportContentOf({}, ::collectExportRows({2}, Records)).columnCount(), 7);
}

void tst_ReportTable::badIndexFails_data()
{
    QTest::addColumn<std::vector<int>>("indexes");
    // Both lists start with a good index, so a failure must also discard the row already taken.
    // Index 3 equals the number of records, the first one past the end.
    QTest::newRow("negative") << std::vector<int>{0, -1};
    QTest::newRow("past the end") << std::vector<int>{0, 3};
}

void tst_ReportTable::badIndexFails()
{
    QFETCH(std::vector<int>, indexes);
    const ExportRows result = ::collectExportRows(indexes, Records);
    QVERIFY(!result.status.ok());
    QVERIFY(!result.status.detail.isEmpty());
    QVERIFY(result.rows.empty());
}

void tst_ReportTable::reportFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "/d/report"
                                  << "/d/report.xlsx";
    QTest::newRow("xlsx") << "/d/report.xlsx"
                          << "/d/report.xlsx";
    // Only an ending of .xlsx counts as present. Another extension is kept and added to, since
    // what follows a dot may be part of the name, as in "03.2026".
    QTest::newRow("other extension") << "/d/report.xls"
                                     << "/d/report.xls.xlsx";
    QTest::newRow("year taken for an extension") << "/d/Повреди 03.2026"
                                                 << "/d/Повреди 03.2026.xlsx";
    // Letter case is ignored in the test for the ending, and the name stays as typed.
    QTest::newRow("xlsx in capitals") << "/d/REPORT.XLSX"
                                      << "/d/REPORT.XLSX";
    QTest::newRow("xlsx not at the end") << "/d/report.xlsx.bak"
                                         << "/d/report.xlsx.bak.xlsx";
    QTest::newRow("dot in folder only") << "/d.x/report"
                                        << "/d.x/report.xlsx";
    // A final dot is used as the dot of the extension, not doubled.
    QTest::newRow("trailing dot") << "/d/report."
                                  << "/d/report.xlsx";
    QTest::newRow("relative") << "март"
                              << "март.xlsx";
}

void tst_ReportTable::reportFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(::reportFileName(chosen), saved);
}

void tst_ReportTable::wrappedLineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");
    const QString word = QStringLiteral("повреда ");
    // An empty text still takes one line, and a line feed at the end opens one more.
    QTest::newRow("empty") << QString() << 35.71 << 1;
    QTest::newRow("date") << "05.03.2010" << 11.0 << 1;
    QTest::newRow("time") << "07:30" << 9.0 << 1;
    QTest::newRow("two line feeds") << "a\nb\nc" << 35.71 << 3;
    QTest::newRow("trailing line feed") << "a\n" << 35.71 << 2;
    QTest::newRow("short sentence") << "Няма сигнал на линия 3" << 35.71 << 1;
    // Each word with its space is about 51 px: four of them to a 248 px line.
    QTest::newRow("wraps at spaces") << word.repeated(8) << 35.71 << 2;
    QTest::newRow("wraps twice") << word.repeated(12) << 35.71 << 3;
    // With no blank to wrap at, the word itself must be split: 60 wide letters need three lines.
    QTest::newRow("long word breaks") << QString(60, QChar(u'ш')) << 35.71 << 3;
    // Eight words wrap to two lines and the text after the line feed adds a third.
    QTest::newRow("wrap and line feed") << word.repeated(8) + "\nкрай" << 35.71 << 3;
    QTest::newRow("narrow column wraps") << "Иванов Петров" << 9.0 << 2;
}

void tst_ReportTable::wrappedLineCount()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, lines);
    QCOMPARE(::wrappedLineCount(text, width), lines);
}

void tst_ReportTable::rowHeightFitsTallestCell()
{
    // Both values fit width × 7 + 5, rounded: 35.71 gives 254.97, so 255, and 11 gives 82.
    QCOMPARE(columnPixels(35.71), 255);
    QCOMPARE(columnPixels(11.0), 82);
    QCOMPARE(dataRowHeight(ReportRow{}), DefaultRowHeight);
    ReportRow row;
    row[2] = "a\nb";
    // The same row is filled further on, so the results show that the tallest cell decides: two
    // and four lines give four, not six.
    QCOMPARE(dataRowHeight(row), 2 * DataLineHeight);
    row[6] = "a\nb\nc\nd";
    QCOMPARE(dataRowHeight(row), 4 * DataLineHeight);
    // A hundred line feeds make 101 lines, which the maximum height cuts off.
    row[3] = QString(100, QLatin1Char('\n'));
    QCOMPARE(dataRowHeight(row), MaximumRowHeight);
}

QTEST_APPLESS_MAIN(tst_ReportTable)
#include "tst_reporttable.moc"
