// The report writer fed arbitrary record lines.
// The first byte chooses the listed indexes: every record in order, in
// reverse, none, or with an index that lies outside the records. The rest is year file bytes; its first line is the period
// heading. Properties: nothing crashes; collecting either gives the rows or
// a reason and no rows; writing either leaves a whole report or a reason and
// no file, and never a temporary file beside it.
#include "records/YearFile.h"
#include "report/ReportTable.h"
#include "report/ReportWriter.h"
#include "common/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir& workFolder()
{
    static const QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder;
}

// The listed indexes: every record, in the file's order or reversed, and at
// times one outside the records or none at all.
std::vector<int> listedIndexesFor(quint8 mode, qsizetype recordCount)
{
    std::vector<int> indexes;
    for (qsizetype k = 0; k < recordCount; ++k)
        indexes.push_back(int(mode & 1 ? recordCount - 1 - k : k));
    switch ((mode >> 1) % 4) {
    case 1:
        indexes.insert(indexes.begin() + qsizetype(indexes.size() / 2), -1);
        break;
    case 2:
        indexes.push_back(int(recordCount + mode));
        break;
    case 3:
        indexes.clear();
        break;
    default:
        break;
    }
    return indexes;
}

QStringList folderEntries()
{
    return QDir(workFolder().path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 mode = data[0];
    RecordList lines = splitYearFileLines(
        QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const QString heading = lines.isEmpty() ? QString() : Cp1251::toText(lines.takeFirst());

    const ExportRows collected = collectExportRows(listedIndexesFor(mode, lines.size()), lines);
    if (!collected.status.ok) {
        if (!collected.rows.empty() || collected.status.error.isEmpty())
            std::abort();
        return 0;
    }
    if (collected.rows.empty())
        std::abort(); // an empty period still has its one empty row

    const QString fileName = workFolder().filePath(QStringLiteral("report.xlsx"));
    const ReportResult written = writeReportFile(fileName, {heading, collected.rows});
    const QStringList left = folderEntries();
    if (written.ok) {
        if (left != QStringList{QStringLiteral("report.xlsx")} || QFile(fileName).size() == 0)
            std::abort();
        QFile::remove(fileName);
    } else if (!left.isEmpty() || written.error.isEmpty()) {
        std::abort();
    }
    return 0;
}
