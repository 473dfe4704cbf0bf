// The PDF of the listed faults read back with pdftotext and pdfinfo: its
// paper, its pages as the layout deals them, the headings and the footer on
// every page, and every fault's texts once, in order.
#include "print/PdfWriter.h"
#include "print/ReportPages.h"
#include "support/PermissionBits.h"
#include "support/TestDir.h"

#include "PdfText.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Writes PDF files from made-up faults and reads them back through the helpers of PdfText.h, so
// that what a reader sees is checked and not the drawing calls. markedContent() builds the listing
// from markedRow(), whose numbered marks let a test find each text again, and predictedPages()
// lays the same content out apart from the file to get a page count to compare with. The remaining
// tests cover the file name rule and what is left on disk when a write is stopped or refused.
const QString Heading = QStringLiteral("Повреди за 2010 г.");

// A fault whose every text holds its own mark, so it can be found once.
ReportRow markedRow(int k)
{
    // Four digits keep one mark from being part of another: unpadded, fault 1 would be found in 10
    // and 11 as well, and the count of one would fail.
    const QString mark = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
    QString description = QStringLiteral("Няма сигнал Ж%1").arg(mark);
    // Every seventh fault is long and has lines of its own.
    if (k % 7 == 0)
        description += QStringLiteral("\nна линия 3 от кросa при изхода\nпроверено и от "
                                      "отсрещната централа, която потвърди повредата");
    // The day runs from 01 to 28, so each date exists; fault 28 is back at 01.
    return {QStringLiteral("%1.03.2010").arg(k % 28 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("07:30"),
            description,
            QStringLiteral("Иванов Щ%1").arg(mark),
            QStringLiteral("05.03.2010"),
            QStringLiteral("09:15"),
            QStringLiteral("Сменена платка Ю%1").arg(mark)};
}

// The centre's listing has the unit of each fault, marked too.
ReportContent markedContent(int faults, bool withUnits = false)
{
    ReportContent content{Heading, {}};
    for (int k = 0; k < faults; ++k) {
        content.rows.push_back(markedRow(k));
        if (withUnits)
            content.units.push_back(QStringLiteral("Звено Ъ%1").arg(k, 4, 10, QLatin1Char('0')));
    }
    return content;
}

// Lays the content out on a writer set up by setUpPdfWriter() but backed by memory. The font
// measures and page size come from that writer, so the set-up has to precede the layout, and the
// count is read after layOut().
int predictedPages(const ReportContent& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpPdfWriter(writer, content.heading);
    ReportPages pages(content, writer);
    pages.layOut();
    return pages.pageCount();
}

// Hidden and system files are listed too, so a temporary file left by a write cannot go unnoticed.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class tst_PdfWriter final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesHoldTheReport_data();
    void pagesHoldTheReport();
    void emptyListingIsTheHeadingsAlone();
    void fontsEmbedded();
    void handoverEndsWithSignatureLines_data();
    void handoverEndsWithSignatureLines();
    void name_data();
    void name();
    void stoppedLeavesTheEarlierFile();
    void unwritableFolderLeavesNothing();
};

void tst_PdfWriter::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so a machine without the tool reports no
    // failures.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed");
}

void tst_PdfWriter::pagesHoldTheReport_data()
{
    QTest::addColumn<bool>("withUnits");
    QTest::newRow("a unit's") << false;
    QTest::newRow("the centre's, with units") << true;
}

void tst_PdfWriter::pagesHoldTheReport()
{
    QFETCH(bool, withUnits);
    TestDir dir;
    const int faults = 150;
    const ReportContent content = markedContent(faults, withUnits);
    const ReportResult result = writePdfFile(QStringLiteral("год.pdf"), content);
    QVERIFY2(result.ok(), qPrintable(result.detail));

    const QMap<QString, QString> info = pdfInfo(QStringLiteral("год.pdf"));
    // "842 x 595 pts (A4)": A4, wider than high.
    const QString size = info.value(QStringLiteral("Page size"));
    const QStringList sides = size.split(QLatin1Char(' '));
    QVERIFY2(size.endsWith(QStringLiteral("(A4)")) && sides.size() > 3 &&
                 sides.at(0).toDouble() > sides.at(2).toDouble(),
             qPrintable(size));
    QCOMPARE(info.value(QStringLiteral("Title")), Heading);
    const int pageCount = info.value(QStringLiteral("Pages")).toInt();
    QVERIFY(pageCount > 3);
    QCOMPARE(pageCount, predictedPages(content));

    const QStringList pages = pdfPages(QStringLiteral("год.pdf"));
    QCOMPARE(pages.size(), pageCount);
    for (int p = 0; p < pageCount; ++p) {
        const QString& page = pages.at(p);
        QVERIFY2(page.contains(Heading), qPrintable(QString::number(p + 1)));
        for (const QString& group : reportGroupHeadings())
            QVERIFY2(page.contains(group), qPrintable(group));
        QVERIFY2(page.contains(QStringLiteral("минути")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("име на техник")));
        QCOMPARE(page.contains(unitColumnHeading()), withUnits);
        QVERIFY2(page.contains(QStringLiteral("стр. %1 от %2").arg(p + 1).arg(pageCount)),
                 qPrintable(page.right(200)));
    }

    // Every fault once, in the order given.
    const QString text = pages.join(QLatin1Char('\f'));
    QList<QChar> prefixes = {QChar(u'Ж'), QChar(u'Щ'), QChar(u'Ю')};
    if (withUnits)
        prefixes.append(QChar(u'Ъ'));
    for (const QChar prefix : prefixes) {
        qsizetype previous = -1;
        for (int k = 0; k < faults; ++k) {
            const QString mark = prefix + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
            const qsizetype at = text.indexOf(mark);
            QVERIFY2(at > previous, qPrintable(mark));
            QCOMPARE(text.count(mark), 1);
            previous = at;
        }
    }
    // A long description's lines are all there.
    QVERIFY(text.contains(QStringLiteral("отсрещната")));
}

void tst_PdfWriter::emptyListingIsTheHeadingsAlone()
{
    TestDir dir;
    const ReportContent content{QStringLiteral("Неотстранени повреди: 0"), {ReportRow{}}};
    QVERIFY(writePdfFile(QStringLiteral("празно.pdf"), content).ok());
    const QStringList pages = pdfPages(QStringLiteral("празно.pdf"));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(QStringLiteral("Неотстранени повреди: 0")));
    QVERIFY(pages.first().contains(QStringLiteral("стр. 1 от 1")));
}

// The handover sheet's last page ends with the lines for the two
// technicians, below the last fault; a page of its own when the last page is
// full. Other listings have none.
void tst_PdfWriter::handoverEndsWithSignatureLines_data()
{
    QTest::addColumn<int>("faults");
    QTest::addColumn<bool>("signatures");
    QTest::newRow("a few faults") << 3 << true;
    QTest::newRow("no fault") << 0 << true;
    QTest::newRow("pages of faults") << 60 << true;
    QTest::newRow("another listing") << 3 << false;
}

void tst_PdfWriter::handoverEndsWithSignatureLines()
{
    QFETCH(int, faults);
    QFETCH(bool, signatures);
    TestDir dir;
    ReportContent content = markedContent(faults);
    if (faults == 0)
        content.rows = {ReportRow{}};
    content.signatureLines = signatures;
    const int withoutLines = [&] {
        ReportContent plain = content;
        plain.signatureLines = false;
        return predictedPages(plain);
    }();
    QVERIFY(writePdfFile(QStringLiteral("смяна.pdf"), content).ok());
    const QStringList pages = pdfPages(QStringLiteral("смяна.pdf"));
    QCOMPARE(pages.size(), predictedPages(content));
    QVERIFY(pages.size() == withoutLines || pages.size() == withoutLines + 1);
    for (int p = 0; p < pages.size(); ++p) {
        const bool last = p == pages.size() - 1;
        QCOMPARE(pages[p].contains(QStringLiteral("Предал смяната:")), signatures && last);
        QCOMPARE(pages[p].contains(QStringLiteral("Приел смяната:")), signatures && last);
        QVERIFY(pages[p].contains(QStringLiteral("стр. %1 от %2").arg(p + 1).arg(pages.size())));
    }
    if (signatures) {
        const QString& lastPage = pages.last();
        QVERIFY(lastPage.indexOf(QStringLiteral("Предал смяната:")) <
                lastPage.indexOf(QStringLiteral("Приел смяната:")));
        QVERIFY(lastPage.contains(QStringLiteral("Подпис:")));
    }
}

void tst_PdfWriter::fontsEmbedded()
{
    TestDir dir;
    QVERIFY(writePdfFile(QStringLiteral("f.pdf"), markedContent(3)).ok());
    const QStringList fonts = pdfFonts(QStringLiteral("f.pdf"));
    QVERIFY(!fonts.isEmpty());
    // Columns: name type encoding emb sub uni object ID
    for (const QString& font : fonts) {
        const QStringList columns = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 7, qPrintable(font));
        QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("yes")); // embedded
        QCOMPARE(columns.at(columns.size() - 3), QStringLiteral("yes")); // to Unicode
    }
}

void tst_PdfWriter::name_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "Повреди 03.2010"
                                  << "Повреди 03.2010.pdf";
    QTest::newRow("ends in a dot") << "март."
                                   << "март.pdf";
    QTest::newRow("has it") << "март.pdf"
                            << "март.pdf";
    QTest::newRow("capitals") << "март.PDF"
                              << "март.PDF";
    QTest::newRow("another extension") << "март.xlsx"
                                       << "март.xlsx.pdf";
}

void tst_PdfWriter::name()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(pdfFileName(chosen), written);
}

void tst_PdfWriter::stoppedLeavesTheEarlierFile()
{
    TestDir dir;
    QVERIFY(writeAllBytes(QStringLiteral("a.pdf"), "earlier"));
    const ReportResult result = writePdfFile(QStringLiteral("a.pdf"), markedContent(200), {},
                                             [](int done, int) { return done < 2; });
    QVERIFY(!result.ok());
    QCOMPARE(readAllBytes(QStringLiteral("a.pdf")), QByteArray("earlier"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.pdf")});
}

void tst_PdfWriter::unwritableFolderLeavesNothing()
{
    TestDir dir;
    QVERIFY(QDir().mkdir(QStringLiteral("locked")));
    QFile::setPermissions(QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(QStringLiteral("locked")).isWritable() && !permissionBitsBind())
        QSKIP("neither root nor a Windows user is kept out of a folder by its bits");
    const ReportResult result = writePdfFile(QStringLiteral("locked/a.pdf"), markedContent(3));
    QVERIFY(!result.ok());
    QVERIFY(filesIn(QStringLiteral("locked")).isEmpty());
}

// Fonts and painting need a QGuiApplication, so the guiless main would not do here.
QTEST_MAIN(tst_PdfWriter)
#include "tst_pdfwriter.moc"
