// Times the centre's reading of one year of a folder of units' archives
// (readCentreYear), from a warm disk cache: every file of the folder is read
// once before the rounds. The first round is the first opening of a fresh
// process, whose memory is new to it; the later rounds reuse freed memory as
// the program does. Prints the first round's wall and processor time, the
// later rounds' medians, the memory held by the year read and the process's
// peak, against the inflated text's size. Then the figures of every unit and
// of the centre drawn from the year read (computeCentreFigures): the first
// time and the median of the rounds, wall and processor time.
//   centre_open_bench --dir FOLDER [--year Y] [--rounds R]
#include "BenchSupport.h"

#include "centre/CentreFigures.h"
#include "centre/CentreFolder.h"
#include "centre/CentreYear.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {
const char* const Usage = "centre_open_bench --dir FOLDER [--year Y] [--rounds R]";

QString valueAfter(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads every file of the folder once, so that the rounds find them in the
// disk cache.
void warmDiskCache(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& info : files) {
        QFile file(info.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
}

struct Totals {
    qint64 textBytes = 0;
    qint64 faults = 0;
};

Totals totalsOf(const CentreFolderRead& read)
{
    Totals totals;
    for (const UnitYear& unit : read.units) {
        totals.textBytes += unit.text.size();
        totals.faults += unit.lines.size();
    }
    return totals;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(argc, argv, Usage);
    const QString folder = valueAfter(options.arguments, QStringLiteral("--dir"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "usage: %s\n", Usage);
        return 2;
    }
    const int year = valueAfter(options.arguments, QStringLiteral("--year")).toInt() > 0
                         ? valueAfter(options.arguments, QStringLiteral("--year")).toInt()
                         : 2026;
    const int rounds =
        std::max(1, valueAfter(options.arguments, QStringLiteral("--rounds")).toInt());

    // No freed memory kept for reuse: the program's centre keeps none.
    warmDiskCache(folder);
    const double baseResident = double(bench::residentBytes());
    Totals totals;
    size_t units = 0;
    size_t notRead = 0;
    double heldBytes = 0;
    double firstWall = 0;
    double firstProcessor = 0;
    {
        const double cpuBefore = processorSeconds();
        bench::Stopwatch watch;
        const CentreFolderRead first = readCentreYear({folder}, year);
        firstWall = watch.seconds();
        firstProcessor = processorSeconds() - cpuBefore;
        totals = totalsOf(first);
        units = first.units.size();
        notRead = first.notRead.size();
        heldBytes = double(bench::residentBytes()) - baseResident;
        for (const NotRead& told : first.notRead)
            std::fprintf(stderr, "%s: %s\n", qPrintable(told.filePath), qPrintable(told.reason));
    }
    std::vector<double> wall;
    std::vector<double> processor;
    for (int round = 0; round < rounds; ++round) {
        const double cpuBefore = processorSeconds();
        bench::Stopwatch watch;
        const CentreFolderRead read = readCentreYear({folder}, year);
        wall.push_back(watch.seconds());
        processor.push_back(processorSeconds() - cpuBefore);
        if (totalsOf(read).faults != totals.faults)
            return 1;
    }
    std::vector<double> figuresWall;
    std::vector<double> figuresProcessor;
    {
        const CentreYear centre(readCentreYear({folder}, year), year, {});
        const QDateTime now(QDate(year, 12, 31), QTime(12, 0));
        for (int round = 0; round <= rounds; ++round) {
            const double cpuBefore = processorSeconds();
            bench::Stopwatch watch;
            const CentreFigures figures = computeCentreFigures(centre, now);
            figuresWall.push_back(watch.seconds());
            figuresProcessor.push_back(processorSeconds() - cpuBefore);
            if (figures.all.wholeYear.reported != totals.faults)
                return 1;
        }
    }
    const double textMb = double(totals.textBytes) / (1 << 20);
    bench::printFigure("units", double(units));
    bench::printFigure("faults", double(totals.faults));
    bench::printFigure("not_read", double(notRead));
    bench::printFigure("text_mb", textMb);
    bench::printFigure("first_read_wall", firstWall);
    bench::printFigure("first_read_cpu", firstProcessor);
    bench::printFigure("read_wall", median(wall));
    bench::printFigure("read_cpu", median(processor));
    bench::printFigure("read_mb_per_s", textMb / median(wall));
    bench::printFigure("held_mb", heldBytes / (1 << 20));
    bench::printFigure("held_over_text", heldBytes / double(totals.textBytes));
    bench::printFigure("peak_rss_mb", peakResidentBytes() / (1 << 20));
    bench::printFigure("first_figures_wall", figuresWall.front());
    bench::printFigure("first_figures_cpu", figuresProcessor.front());
    figuresWall.erase(figuresWall.begin());
    figuresProcessor.erase(figuresProcessor.begin());
    bench::printFigure("figures_wall", median(figuresWall));
    bench::printFigure("figures_cpu", median(figuresProcessor));
    return 0;
}
