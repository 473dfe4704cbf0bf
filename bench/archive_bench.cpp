// Packs a data file into its archive with the program's archiver and prints
// the seconds it took and the archive's size. Usage: archive_bench DATAFILE
#include "delivery/Archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: archive_bench DATAFILE\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString archive = data + QStringLiteral(".zip");
    QElapsedTimer timer;
    timer.start();
    const ArchiveResult result = writeDataArchive(archive, data);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%.4f %lld\n", seconds, static_cast<long long>(QFileInfo(archive).size()));
    return 0;
}
