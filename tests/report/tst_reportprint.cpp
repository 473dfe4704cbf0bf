// The report as LibreOffice prints it: a report of 300 faults converted to
// PDF by LibreOffice without a display, every page read back with pdftotext.
// Each page must hold the period heading and all seven column headings, so
// that no column is printed on pages of its own.
#include "report/ReportWriter.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString Heading = QStringLiteral("Повреди за месец Март 2026 г.");
constexpr int FaultCount = 300;

ReportContent threeHundredFaults()
{
    ReportContent content{Heading, {}};
    for (int i = 0; i < FaultCount; ++i) {
        const QString day = QStringLiteral("%1.03.2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        content.rows.push_back({day, QStringLiteral("08:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Няма сигнал по линия 2-31-%1, шум и пукане при "
                                               "набиране")
                                    .arg(i),
                                QStringLiteral("Иванов, АТЦ Север, 2-34-56"), day,
                                QStringLiteral("10:40"),
                                QStringLiteral("Прекъснат кабел на ул. Липа, сменена платка на "
                                               "абонатния комплект")});
    }
    return content;
}

// Blanks and line breaks as one space, so that a heading wrapped in its cell
// reads as typed.
QString oneLine(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

} // namespace

class tst_ReportPrint final : public QObject {
    Q_OBJECT
private slots:
    void everyPageHoldsEveryColumn();
};

void tst_ReportPrint::everyPageHoldsEveryColumn()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!office.isEmpty(), "LibreOffice (soffice) is not installed");
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext is not installed");

    TestDir dir;
    const ReportResult written =
        writeReportFile(QStringLiteral("report.xlsx"), threeHundredFaults());
    QVERIFY2(written.ok(), qPrintable(written.detail));

    // A profile of its own: LibreOffice runs as root without a display and
    // never meets another instance or a user's settings.
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.path() +
                               QStringLiteral("/profile"),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), dir.path(), dir.filePath("report.xlsx")});
    QVERIFY2(convert.waitForFinished(240000), "LibreOffice did not finish");
    const QByteArray said = convert.readAll();
    QVERIFY2(QFileInfo::exists(dir.filePath("report.pdf")), said.constData());

    QProcess text;
    text.start(pdftotext, {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                           dir.filePath("report.pdf"), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    QCOMPARE(text.exitCode(), 0);
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY(pages.size() > 1); // the title rows repeat on every page

    QStringList wanted = reportColumnHeadings();
    wanted.prepend(Heading);
    for (int p = 0; p < pages.size(); ++p) {
        const QString page = oneLine(pages.at(p));
        for (const QString& heading : wanted)
            QVERIFY2(page.contains(heading), qPrintable(QStringLiteral("page %1 of %2 lacks „%3“")
                                                            .arg(p + 1)
                                                            .arg(pages.size())
                                                            .arg(heading)));
    }
}

QTEST_GUILESS_MAIN(tst_ReportPrint)
#include "tst_reportprint.moc"
