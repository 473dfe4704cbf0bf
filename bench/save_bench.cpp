// The local half of a save: the year's faults sorted as the file keeps them
// and written atomically over the year file.
//   save_bench [--file PATH | --faults N]
#include "BenchSupport.h"

#include "records/RecordSort.h"
#include "records/YearFile.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "save_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    RecordList records;
    if (readYearFile(folder.fileName(), records, nullptr) != ReadOutcome::Read)
        return 1;

    bench::Stopwatch watch;
    const RecordList sorted = sortedRecords(records);
    const double sorting = watch.seconds();
    if (!writeYearFile(folder.fileName(), sorted).ok)
        return 1;
    bench::printFigure("save", watch.seconds());
    bench::printFigure("save_sort", sorting);
    return 0;
}
