// The report workbook as written, read back with openpyxl, and what a failed
// write leaves behind.
#include "report/ReportWriter.h"
#include "report/RowHeights.h"
#include "support/TestDir.h"

#include "ReportCheck.h"

#include <QtTest>

namespace {

// Writes whole workbooks through writeReportFile and compares them with the content they were made
// from. Each test makes its own TestDir first, because relative names are expected to land there,
// then usually changes one cell or the units of a shared four-row sample. Successful files go to
// reportProblems, which takes the rows as string lists and answers with an empty text when all
// agrees. Failed or stopped writes are judged by what the folder holds afterwards: nothing new,
// and an earlier report byte for byte as it was.
QList<QStringList> asLists(const std::vector<ReportRow>& rows)
{
    QList<QStringList> lists;
    for (const ReportRow& row : rows)
        lists.append(QStringList(row.begin(), row.end()));
    return lists;
}

// The third row holds texts a spreadsheet would gladly turn into numbers, a formula, a truth value
// or dates; they must come back as the same text. The second row is the one that tests alter
// through rows[1], and its date and time appear in the expected messages.
ReportContent sampleContent()
{
    return {
        QStringLiteral("Повреди за месец Март 2010 г."),
        {{"05.03.2010", "07:30", "Няма сигнал\nна линия 3\nот 7 часа", "Иванов 2233", "05.03.2010",
          "09:15", "Сменена платка"},
         {"06.03.2010", "10:00", "Шум", "", "", "", ""},
         {"0012", "1e5", "=A1", "TRUE", "1/2", "07:30:00", "44000"},
         // Control characters, and text that looks like the file format's escape.
         {QStringLiteral("a\u0001b\u001Fc\u0098"), "x_x0041_y", "_x005F_", "<&>\"'", "", "", ""}}};
}

// Texts that look like the file format's escape but for its closing
// underscore, which the escape of the control character after them brings.
ReportRow escapeLookBeforeControl()
{
    return {QStringLiteral("_x0041\u0001"),
            QStringLiteral("a_x00FF\u001F_x0042\u0002b"),
            QStringLiteral("_x0041\t"),
            QStringLiteral("_x0041\r\n"),
            "",
            "",
            ""};
}

// Hidden files are listed too, so a temporary file left beside the report makes a test fail.
// Folders are not listed.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class tst_ReportWriter final : public QObject {
    Q_OBJECT
private slots:
    void workbookIsTheReport_data();
    void workbookIsTheReport();
    void unitsMatchTheRows();
    void emptyPeriodIsOneRowOfEmptyTexts();
    void manyRowsReadBackWhole();
    void progressGoesRowByRow();
    void stoppedReportLeavesTheEarlierFile();
    void longNameIsWritten();
    void replacesEarlierFile();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void failedWriteKeepsEarlierFileWhole();
    void longestCellsAreWritten_data();
    void longestCellsAreWritten();
    void overlongCellIsNamed_data();
    void overlongCellIsNamed();
};

// A unit's report has columns A to G; the centre's has the unit of each
// fault in column H, which can make a row taller.
void tst_ReportWriter::workbookIsTheReport_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<double>("row5Height");
    QTest::addColumn<QString>("heading");
    const QString heading = sampleContent().heading;
    QTest::newRow("a unit's") << QStringList{} << 15.0 << heading;
    QTest::newRow("the centre's, with units")
        << QStringList{QStringLiteral("Звено Изток"),
                       QStringLiteral("Районно звено Северозападна България"), QString(),
                       QStringLiteral("<&> _x0041_"), QStringLiteral("_x0041\u0003")}
        << 38.25 << heading;
    QTest::newRow("a heading that looks like an escape before a control character")
        << QStringList{} << 15.0 << QStringLiteral("Повреди _x0041\u0001 за 2010 г.");
    QTest::newRow("a heading with a NUL")
        << QStringList{} << 15.0 << QString(QStringLiteral("Повреди за ") + QChar(0) + "2010 г.");
}

void tst_ReportWriter::workbookIsTheReport()
{
    QFETCH(QStringList, units);
    QFETCH(double, row5Height);
    QFETCH(QString, heading);
    TestDir dir;
    ReportContent content = sampleContent();
    content.heading = heading;
    content.rows.push_back(escapeLookBeforeControl());
    content.units.assign(units.begin(), units.end());
    const ReportResult result = writeReportFile(QStringLiteral("март.xlsx"), content);
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(filesIn(dir.path()), QStringList{"март.xlsx"});
    // Row 4 has three lines in column C; row 5 one line, or three of its unit.
    const QString problems =
        reportProblems(dir.filePath("март.xlsx"), content.heading, asLists(content.rows),
                       {{4, 38.25}, {5, row5Height}}, units);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// Units that do not match the rows one for one, or a unit longer than a
// cell holds, leave no file.
void tst_ReportWriter::unitsMatchTheRows()
{
    TestDir dir;
    ReportContent content = sampleContent();
    content.units = {QStringLiteral("Звено Изток")};
    QVERIFY(!writeReportFile(QStringLiteral("r.xlsx"), content).ok());
    content.units.assign(content.rows.size(), QStringLiteral("Звено Изток"));
    content.units[1] = QString(32768, QChar(u'я'));
    const ReportResult result = writeReportFile(QStringLiteral("r.xlsx"), content);
    QVERIFY(!result.ok());
    QVERIFY2(result.message.contains(QStringLiteral("„Звено“ 32768")), qPrintable(result.message));
    QCOMPARE(filesIn(dir.path()), QStringList{});
}

void tst_ReportWriter::emptyPeriodIsOneRowOfEmptyTexts()
{
    TestDir dir;
    const ReportContent content{QStringLiteral("Повреди за 2010 г."), {ReportRow{}}};
    QVERIFY(writeReportFile(QStringLiteral("year.xlsx"), content).ok());
    const QString problems =
        reportProblems(dir.filePath("year.xlsx"), content.heading, asLists(content.rows));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_ReportWriter::manyRowsReadBackWhole()
{
    // Enough rows for the worksheet to be compressed in many pieces, with
    // texts that need care at any place: spaces at the ends, line feeds,
    // control characters, markup, escape look-alikes, and the longest text a
    // cell holds.
    TestDir dir;
    const QStringList texts = {QStringLiteral("Кабел прекъснат при ремонт на улицата"),
                               QStringLiteral(" начален интервал"),
                               QStringLiteral("ред\nи още ред\n"),
                               QStringLiteral("a\u0001b <&> _x0041_ \u0098"), QString()};
    ReportContent content{QStringLiteral("Повреди за 2010 г."), {}};
    for (int i = 0; i < 20000; ++i) {
        ReportRow row;
        for (int c = 0; c < ReportColumnCount; ++c)
            row[c] = texts[(i + c) % texts.size()] + (c == 1 ? QString::number(i) : QString());
        content.rows.push_back(row);
    }
    content.rows[12345][6] = QString(32767, QChar(u'я'));
    const ReportResult result = writeReportFile(QStringLiteral("year.xlsx"), content);
    QVERIFY2(result.ok(), qPrintable(result.detail));
    const QString problems =
        reportProblems(dir.filePath("year.xlsx"), content.heading, asLists(content.rows));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_ReportWriter::progressGoesRowByRow()
{
    TestDir dir;
    QList<int> rows;
    QVERIFY(writeReportFile(QStringLiteral("r.xlsx"), sampleContent(), [&rows](int k) {
                rows.append(k);
                return true;
            }).ok());
    QCOMPARE(rows, (QList<int>{1, 2, 3, 4}));
}

void tst_ReportWriter::stoppedReportLeavesTheEarlierFile()
{
    TestDir dir;
    QVERIFY(writeAllBytes(dir.filePath("r.xlsx"), "earlier report"));
    QList<int> rows;
    const ReportResult result =
        writeReportFile(dir.filePath("r.xlsx"), sampleContent(), [&rows](int k) {
            rows.append(k);
            return k < 2;
        });
    QVERIFY(!result.ok());
    QCOMPARE(rows, (QList<int>{1, 2}));
    QCOMPARE(filesIn(dir.path()), QStringList{"r.xlsx"});
    QCOMPARE(readAllBytes(dir.filePath("r.xlsx")), QByteArray("earlier report"));
}

void tst_ReportWriter::longNameIsWritten()
{
    TestDir dir;
    // 245 bytes, near the usual limit of 255 for one name.
    const QString name = QString(120, QChar(u'я')) + QStringLiteral(".xlsx");
    const ReportResult result = writeReportFile(name, sampleContent());
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(filesIn(dir.path()), QStringList{name});
}

void tst_ReportWriter::replacesEarlierFile()
{
    TestDir dir;
    QVERIFY(writeAllBytes(dir.filePath("r.xlsx"), "earlier"));
    QFile::setPermissions(dir.filePath("r.xlsx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ReportContent content = sampleContent();
    QVERIFY(writeReportFile(dir.filePath("r.xlsx"), content).ok());
    QCOMPARE(filesIn(dir.path()), QStringList{"r.xlsx"});
    // The replacement keeps the permissions of the file it replaces.
    QCOMPARE(QFileInfo(dir.filePath("r.xlsx")).permissions() & 0x0fff,
             QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString problems =
        reportProblems(dir.filePath("r.xlsx"), content.heading, asLists(content.rows));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_ReportWriter::failureLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    // Three different obstacles: the folder does not exist, a file stands where the folder should
    // be, and the target name belongs to a folder.
    QTest::newRow("missing folder") << "no such folder/r.xlsx";
    QTest::newRow("folder is a file") << "plain/r.xlsx";
    QTest::newRow("name is a folder") << "folder";
}

void tst_ReportWriter::failureLeavesNoFile()
{
    QFETCH(QString, name);
    TestDir dir;
    QVERIFY(writeAllBytes(dir.filePath("plain"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const ReportResult result = writeReportFile(name, sampleContent());
    QVERIFY(!result.ok());
    QVERIFY(!result.detail.isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList{"plain"});
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
}

void tst_ReportWriter::failedWriteKeepsEarlierFileWhole()
{
    TestDir dir;
    QVERIFY(writeAllBytes(dir.filePath("r.xlsx"), "earlier report"));
    // A cell can hold at most 32,767 characters: the library refuses more,
    // half way through the data rows.
    ReportContent content = sampleContent();
    content.rows[1][2] = QString(32768, QLatin1Char('a'));
    QList<int> rows;
    const ReportResult result = writeReportFile(dir.filePath("r.xlsx"), content, [&rows](int k) {
        rows.append(k);
        return true;
    });
    QVERIFY(!result.ok());
    QCOMPARE(rows, (QList<int>{1, 2}));
    QCOMPARE(filesIn(dir.path()), QStringList{"r.xlsx"});
    QCOMPARE(readAllBytes(dir.filePath("r.xlsx")), QByteArray("earlier report"));
}

// A cell holds 32,767 characters as the spreadsheet counts them: those of the
// text, however long its stored form.
void tst_ReportWriter::longestCellsAreWritten_data()
{
    QTest::addColumn<QString>("text");
    // 32767 / 7 is exactly 4681, so the text fills the cell. Each piece needs an escape in the
    // file to be read back as typed, which makes the stored form longer than the limit.
    QTest::newRow("escape look-alikes") << QStringLiteral("_x0041_").repeated(32767 / 7);
    QTest::newRow("control characters") << QString(32767, QChar(1));
    // 10922 × 3 = 32,766 characters, and the last "&" makes 32,767.
    QTest::newRow("markup") << QStringLiteral("<&>").repeated(32767 / 3) + QStringLiteral("&");
    // Each of these characters takes two QString units, 65,534 in all, so a limit checked against
    // QString::size() would wrongly refuse the text.
    QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F4DE").repeated(32767);
}

void tst_ReportWriter::longestCellsAreWritten()
{
    QFETCH(QString, text);
    TestDir dir;
    ReportContent content = sampleContent();
    content.rows[1][6] = text;
    const ReportResult result = writeReportFile(QStringLiteral("r.xlsx"), content);
    QVERIFY2(result.ok(), qPrintable(result.detail));
    const QString problems =
        reportProblems(dir.filePath("r.xlsx"), content.heading, asLists(content.rows));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// One character more, and the export says which fault and which field.
void tst_ReportWriter::overlongCellIsNamed_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The fault is named by its date and time, those of the second sample row; the field's heading
    // and the length are put between the two constant parts.
    const QString start =
        QStringLiteral("Грешка при екпортирането на данните в Excel.\r\nПовредата, заведена на "
                       "06.03.2010 в 10:00, има в полето „");
    const QString end = QStringLiteral(" знака, а клетка на Excel побира най-много 32767.\r\n"
                                       "Съкратете текста и експортирайте отново.");
    QTest::newRow("cause") << 6 << QString(32768, QChar(u'я'))
                           << start + QStringLiteral("Причина за повредата“ 32768") + end;
    // 7 × 5000 = 35,000: the length told to the user is that of the text as typed, before any
    // escaping.
    QTest::newRow("description of escape look-alikes")
        << 2 << QStringLiteral("_x0041_").repeated(5000)
        << start + QStringLiteral("Описание на повредата“ 35000") + end;
    // Likewise 40,000, though each "&" takes five characters as markup.
    QTest::newRow("opposite side") << 3 << QString(40000, QLatin1Char('&'))
                                   << start + QStringLiteral("Отсрещна страна“ 40000") + end;
}

void tst_ReportWriter::overlongCellIsNamed()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDir dir;
    ReportContent content = sampleContent();
    content.rows[1][size_t(column)] = text;
    const ReportResult result = writeReportFile(QStringLiteral("r.xlsx"), content);
    QVERIFY(!result.ok());
    QCOMPARE(reportFailureText(result), message);
    QCOMPARE(filesIn(dir.path()), QStringList{});
}

QTEST_GUILESS_MAIN(tst_ReportWriter)
#include "tst_reportwriter.moc"
