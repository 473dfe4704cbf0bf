#pragma once
// What every benchmark shares: its options, the year it measures (a year file
// of the user's, or generated faults), a working folder, clocks, memory and
// the one line of figures that bench/run.sh reads.
#include "FaultGenerator.h"

#include "records/RecordCodec.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace bench {

struct Options {
    QString file;        // --file PATH: a year file to measure instead of generated faults
    int faults = 100000; // --faults N: how many faults to generate
    FaultText text = FaultText::Plain; // --text plain|memo: the kind of text generated
    QString out;                       // --out PATH: where a benchmark writes what it makes
    QStringList arguments;             // everything else, in order
};

// Reads the options; prints the usage and ends the process on a bad one.
Options parseOptions(int argc, char** argv, const char* usage);

// The year of a year file: the first four digits of its name, else 2024.
int yearOfFile(const QString& path);

// The faults measured: the lines of --file, or --faults generated faults.
RecordList yearRecords(const Options& options);

// A fresh temporary folder made the working directory, holding the year file
// as the program names it ("2024.dat"): --file copied, or the faults written.
class YearFolder final {
    Q_DISABLE_COPY_MOVE(YearFolder)
public:
    explicit YearFolder(const Options& options);
    int year() const { return m_year; }
    QString fileName() const;                // the year file, in the working directory
    QString path(const QString& name) const; // a name inside the folder
    qint64 fileSize() const;
    // Moves the year file aside and back, so that a window can start on an empty year.
    void hideFile() const;
    void restoreFile() const;

private:
    QTemporaryDir m_dir;
    int m_year = 2024;
};

// Wall-clock seconds since construction or the last restart().
class Stopwatch final {
public:
    Stopwatch();
    double seconds() const;
    double restart();

private:
    qint64 m_start;
};

// Resident memory of this process, in bytes.
qint64 residentBytes();

// Prints "key value" lines for bench/run.sh, numbers with a decimal point
// whatever the locale.
void printFigure(const char* key, double value);

// A window benchmark runs offscreen with HOME and the configuration folder in
// a temporary folder, so nothing of the user's is read or written, and keeps
// freed memory for reuse as the program's unit window does (its centre's
// window does not).
enum class Window { Unit, Centre };
void prepareWindowEnvironment(Window window = Window::Unit);

} // namespace bench
