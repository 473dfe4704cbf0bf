// Writes a generated year file, the one bench/run.sh and its peers measure.
//   make_year --out PATH [--faults N] [--text plain|memo]
#include "BenchSupport.h"
#include "FaultGenerator.h"

#include "records/YearFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "make_year --out PATH [--faults N] [--text plain|memo]");
    if (options.out.isEmpty()) {
        std::fprintf(stderr, "usage: make_year --out PATH [--faults N] [--text plain|memo]\n");
        return 2;
    }
    const Outcome written = writeYearFile(
        options.out, generateFaults(options.faults, bench::yearOfFile(options.out), options.text));
    if (!written.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(written.message));
        return 1;
    }
    return 0;
}
