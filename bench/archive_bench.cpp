// Packing a year file into its archive with the program's archiver.
//   archive_bench [--file PATH | --faults N] [--out ARCHIVE]
#include "BenchSupport.h"

#include "delivery/Archive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "archive_bench [--file PATH | --faults N] [--out ARCHIVE]");
    bench::YearFolder folder(options);
    const QString archive = options.out.isEmpty()
                                ? folder.path(folder.fileName() + QStringLiteral(".zip"))
                                : options.out;

    bench::Stopwatch watch;
    const ArchiveResult result = writeDataArchive(archive, folder.fileName());
    const double seconds = watch.seconds();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
    }
    bench::printFigure("archive", seconds);
    bench::printFigure("archive_bytes", double(QFileInfo(archive).size()));
    return 0;
}
