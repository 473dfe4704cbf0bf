// A file written into a folder whole, under a temporary name first: what a
// caller sees, on every platform.
#include "common/FolderWriter.h"
#include "support/TestDir.h"

#include <QtTest>

class tst_FolderWriter final : public QObject {
    Q_OBJECT
private slots:
    void replacesTheFileWhole();
    void withoutCommitNothingChanges();
    void comparesWithTheFileThere();
    void folderFaults();
};

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void tst_FolderWriter::replacesTheFileWhole()
{
    TestDir dir;
    const QString folder = dir.filePath(QStringLiteral("кеш"));
    QCOMPARE(FolderWriter::makeFolder(folder), FolderWriter::FolderFault::None);
    QVERIFY(writeAllBytes(folder + QStringLiteral("/2026.dat.zip"), "old and longer"));
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    FolderWriter writer(folder, QStringLiteral("2026.dat.zip"));
    QVERIFY2(writer.open(), qPrintable(writer.errorString()));
    QVERIFY(writer.temporaryName().startsWith(QLatin1Char('.')));
    QVERIFY(writer.write("new "));
    QVERIFY(writer.write("bytes"));
    writer.setModified(modified);
    QCOMPARE(readAllBytes(folder + QStringLiteral("/2026.dat.zip")), QByteArray("old and longer"));
    QVERIFY2(writer.commit(), qPrintable(writer.errorString()));
    QCOMPARE(readAllBytes(folder + QStringLiteral("/2026.dat.zip")), QByteArray("new bytes"));
    QCOMPARE(QFileInfo(folder + QStringLiteral("/2026.dat.zip")).lastModified().toUTC(), modified);
    QCOMPARE(namesIn(folder), QStringList{"2026.dat.zip"});
}

void tst_FolderWriter::withoutCommitNothingChanges()
{
    TestDir dir;
    QVERIFY(writeAllBytes(QStringLiteral("2026.dat.zip"), "kept"));
    {
        FolderWriter writer(dir.path(), QStringLiteral("2026.dat.zip"));
        QVERIFY(writer.open());
        QVERIFY(writer.write("lost"));
        QCOMPARE(namesIn(dir.path()).size(), 2);
    }
    QCOMPARE(namesIn(dir.path()), QStringList{"2026.dat.zip"});
    QCOMPARE(readAllBytes(QStringLiteral("2026.dat.zip")), QByteArray("kept"));
}

void tst_FolderWriter::comparesWithTheFileThere()
{
    TestDir dir;
    QVERIFY(writeAllBytes(QStringLiteral("a.zip"), "same bytes"));
    FolderWriter same(dir.path(), QStringLiteral("a.zip"));
    QVERIFY(same.open());
    QVERIFY(same.write("same bytes"));
    QVERIFY(same.sameAsExisting());
    FolderWriter other(dir.path(), QStringLiteral("a.zip"));
    QVERIFY(other.open());
    QVERIFY(other.write("same bytez"));
    QVERIFY(!other.sameAsExisting());
    FolderWriter missing(dir.path(), QStringLiteral("b.zip"));
    QVERIFY(missing.open());
    QVERIFY(missing.write("x"));
    QVERIFY(!missing.sameAsExisting());
}

void tst_FolderWriter::folderFaults()
{
    TestDir dir;
    QCOMPARE(FolderWriter::checkFolder(dir.filePath(QStringLiteral("none"))),
             FolderWriter::FolderFault::Missing);
    QVERIFY(writeAllBytes(QStringLiteral("file"), "x"));
    QCOMPARE(FolderWriter::checkFolder(dir.filePath(QStringLiteral("file"))),
             FolderWriter::FolderFault::NotFolder);
    FolderWriter writer(dir.filePath(QStringLiteral("file")), QStringLiteral("a.zip"));
    QVERIFY(!writer.open());
    QCOMPARE(writer.folderFault(), FolderWriter::FolderFault::NotFolder);
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("link"))));
    QCOMPARE(FolderWriter::checkFolder(dir.filePath(QStringLiteral("link"))),
             FolderWriter::FolderFault::Link);
#endif
    QCOMPARE(FolderWriter::checkFolder(dir.path()), FolderWriter::FolderFault::None);
}

QTEST_GUILESS_MAIN(tst_FolderWriter)
#include "tst_folderwriter.moc"
