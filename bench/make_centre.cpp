// Writes a centre's folder: the year of many units, each as the unit uploads
// it (YYYY<suffix>.dat.zip, the program's own archive), with generated faults.
//   make_centre --out FOLDER [--units N] [--faults M] [--text plain|memo] [--year Y]
// The first unit has the empty suffix, the others "u001", "u002"...
#include "BenchSupport.h"
#include "FaultGenerator.h"

#include "delivery/Archive.h"
#include "records/YearFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {
const char* const Usage =
    "make_centre --out FOLDER [--units N] [--faults M] [--text plain|memo] [--year Y]";

// The fallback serves only when the option is absent. An option given with no value, with text
// that is no number, or with one below 1 ends the process with status 2, so "--units 0" exits
// while no "--units" gives 200.
int numberAfter(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return fallback;
    bool ok = false;
    const int value = at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : 0;
    if (!ok || value < 1) {
        std::fprintf(stderr, "%s needs a positive number\nusage: %s\n", qPrintable(name), Usage);
        std::exit(2);
    }
    return value;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Options options = bench::parseOptions(argc, argv, Usage);
    if (options.out.isEmpty()) {
        std::fprintf(stderr, "usage: %s\n", Usage);
        return 2;
    }
    const int units = numberAfter(options.arguments, QStringLiteral("--units"), 200);
    const int year = numberAfter(options.arguments, QStringLiteral("--year"), 2026);
    const bool faultsGiven = QCoreApplication::arguments().contains(QStringLiteral("--faults"));
    const int faults = faultsGiven ? options.faults : 5000;
    QDir().mkpath(options.out);
    QTemporaryDir staging;
    for (int unit = 0; unit < units; ++unit) {
        const QString suffix =
            unit == 0 ? QString() : QStringLiteral("u%1").arg(unit, 3, 10, QLatin1Char('0'));
        const QString data = staging.filePath(yearFileName(year, suffix));
        const Outcome written =
            writeYearFile(data, generateFaults(faults, year, options.text, 20240131u + unit));
        const ArchiveResult archived =
            written.ok() ? writeDataArchive(
                               QDir(options.out)
                                   .filePath(yearFileName(year, suffix) + QStringLiteral(".zip")),
                               data)
                         : ArchiveResult{written};
        if (!archived.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(archived.message));
            return 1;
        }
        QFile::remove(data);
    }
    return 0;
}
