#include "BenchSupport.h"

#include "FaultGenerator.h"

#include "common/HeapReuse.h"
#include "records/YearFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

[[noreturn]] void usageError(const char* usage, const QString& why)
{
    std::fprintf(stderr, "%s\nusage: %s\n", qPrintable(why), usage);
    std::exit(2);
}

QString hiddenName(const QString& fileName)
{
    return fileName + QStringLiteral(".aside");
}

} // namespace

Options parseOptions(int argc, char** argv, const char* usage)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--file") || arg == QLatin1String("--faults") ||
            arg == QLatin1String("--out") || arg == QLatin1String("--text")) {
            if (!hasValue)
                usageError(usage, arg + QStringLiteral(" needs a value"));
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (arg == QLatin1String("--file"))
                options.file = QFileInfo(value).absoluteFilePath();
            else if (arg == QLatin1String("--out"))
                options.out = QFileInfo(value).absoluteFilePath();
            else if (arg == QLatin1String("--text")) {
                const std::optional<FaultText> text = faultTextNamed(value);
                if (!text)
                    usageError(usage, QStringLiteral("--text is plain or memo"));
                options.text = *text;
            } else if (bool ok = false;
                       (options.faults = value.toInt(&ok)), !ok || options.faults < 1)
                usageError(usage, QStringLiteral("--faults needs a positive number"));
        } else if (arg == QLatin1String("--help")) {
            usageError(usage, {});
        } else {
            options.arguments.append(arg);
        }
    }
    if (!options.file.isEmpty() && !QFileInfo(options.file).isFile())
        usageError(usage, QStringLiteral("no such file: ") + options.file);
    return options;
}

int yearOfFile(const QString& path)
{
    // The digits must lead the name: "2023_copy.dat" gives 2023, "copy2023.dat" falls back to
    // 2024.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{4})")).match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1).toInt() : 2024;
}

RecordList yearRecords(const Options& options)
{
    if (options.file.isEmpty())
        return generateFaults(options.faults, 2024, options.text);
    RecordList lines;
    QString error;
    if (readYearFile(options.file, lines, &error) != ReadOutcome::Read) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    return lines;
}

YearFolder::YearFolder(const Options& options)
{
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
        std::fprintf(stderr, "no temporary folder\n");
        std::exit(1);
    }
    if (!options.file.isEmpty()) {
        m_year = yearOfFile(options.file);
        if (!QFile::copy(options.file, fileName())) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(options.file));
            std::exit(1);
        }
        return;
    }
    if (!writeYearFile(fileName(), generateFaults(options.faults, m_year, options.text)).ok()) {
        std::fprintf(stderr, "cannot write the year file\n");
        std::exit(1);
    }
}

QString YearFolder::fileName() const
{
    return yearFileName(m_year, {});
}

QString YearFolder::path(const QString& name) const
{
    return m_dir.filePath(name);
}

qint64 YearFolder::fileSize() const
{
    return QFileInfo(fileName()).size();
}

void YearFolder::hideFile() const
{
    QDir().rename(fileName(), hiddenName(fileName()));
}

void YearFolder::restoreFile() const
{
    QDir().rename(hiddenName(fileName()), fileName());
}

Stopwatch::Stopwatch() : m_start(0)
{
    restart();
}

double Stopwatch::seconds() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The subtraction is done in whole nanoseconds and only the difference becomes a double, which
    // keeps short intervals exact.
    return (now.tv_sec * 1000000000LL + now.tv_nsec - m_start) / 1e9;
}

double Stopwatch::restart()
{
    // Zero marks a watch not yet started, so the constructor's call returns 0.0. Later calls
    // return the lap that ends here.
    const double elapsed = m_start ? seconds() : 0.0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    m_start = now.tv_sec * 1000000000LL + now.tv_nsec;
    return elapsed;
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel reports kilobytes: "VmRSS: 1234 kB" is cut to "1234" and becomes 1263616
        // bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

void printFigure(const char* key, double value)
{
    std::printf("%s %s\n", key, qPrintable(QString::number(value, 'f', 4)));
    // Flushed at once, so a figure already printed survives a later crash even when the output is
    // a pipe.
    std::fflush(stdout);
}

void prepareWindowEnvironment(Window window)
{
    if (window == Window::Unit)
        keepFreedMemoryForReuse(); // as the program does
    static QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
}

} // namespace bench
