// The local half of a save, as the open year makes it: the year file read
// again to see whether another program changed it, the faults sorted as the
// file keeps them and written atomically over the year file, under the
// lock file. Then the same save after another program added a fault to the
// file, merged: the save first waits to see the changed file stand still
// (SaveRules::quietTime).
//   save_bench [--file PATH | --faults N]
#include "BenchSupport.h"

#include "records/FaultYear.h"
#include "records/RecordSort.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QByteArray AddedHere = "28.12.2024^23:50^added here^^^^^^";
const QByteArray AddedThere = "29.12.2024^23:55^added by another program^^^^^^";

bool appendLine(const QString& fileName, const QByteArray& line)
{
    QFile file(fileName);
    return file.open(QIODevice::Append) && file.write(line + "\r\n") == line.size() + 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "save_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    FaultYear year;
    if (!year.open(folder.fileName(), folder.year()).ok())
        return 1;

    bench::Stopwatch watch;
    const RecordList sorted = sortedRecords(year.lines());
    const double sorting = watch.seconds();
    // The part of a save that looks for another program's change.
    RecordList read;
    YearFileStamp stamp;
    watch.restart();
    if (readYearFile(folder.fileName(), read, nullptr, &stamp) != ReadOutcome::Read)
        return 1;
    const double rereading = watch.seconds();

    year.add(AddedHere);
    watch.restart();
    if (!year.save(folder.fileName()).ok())
        return 1;
    const double saving = watch.seconds();

    if (!appendLine(folder.fileName(), AddedThere))
        return 1;
    year.add(AddedHere + "again");
    watch.restart();
    const SaveResult merged = year.save(folder.fileName());
    const double merging = watch.seconds();
    if (!merged.ok() || merged.merged.keptFromOther != 1)
        return 1;

    bench::printFigure("save", saving);
    bench::printFigure("save_sort", sorting);
    bench::printFigure("save_reread", rereading);
    bench::printFigure("save_merge", merging);
    return 0;
}
