#include "centre/CentreFolder.h"

#include "centre/UnitYearText.h"
#include "common/FileReason.h"
#include "common/MachineMemory.h"
#include "common/OutsideFile.h"
#include "common/TwoThreads.h"
#include "settings/FileSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <thread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <dirent.h>
#include <fcntl.h> // AT_SYMLINK_NOFOLLOW
#include <sys/stat.h>
#endif

namespace {

const QString ArchiveEnding = QStringLiteral(".dat.zip");
const QString PlainEnding = QStringLiteral(".dat");

// A name of a folder, the kind of thing it names (not followed when it is a
// link), and whether the name is in the system's encoding: on Unix a name
// is any bytes, and one that is not in the system's encoding cannot be
// named back by its text.
struct FolderName {
    QString name;
    bool encodable = true;
    FileStatus status;
};

struct FolderListing {
    std::vector<FolderName> names;
    bool cut = false; // there were more names than looked at
};

// The entries of a folder one by one, "." and ".." left out.
class FolderEntries final {
public:
    explicit FolderEntries(const QString& folder)
    {
#ifdef Q_OS_WIN
        const std::wstring pattern =
            QDir::toNativeSeparators(folder + QStringLiteral("/*")).toStdWString();
        m_find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &m_next, FindExSearchNameMatch,
                                  nullptr, FIND_FIRST_EX_LARGE_FETCH);
        m_haveNext = m_find != INVALID_HANDLE_VALUE;
        m_error = m_haveNext ? 0 : lastSystemError();
#else
        m_dir = opendir(QFile::encodeName(folder).constData());
        m_error = m_dir ? 0 : lastSystemError();
#endif
    }
    ~FolderEntries()
    {
#ifdef Q_OS_WIN
        if (m_find != INVALID_HANDLE_VALUE)
            FindClose(m_find);
#else
        if (m_dir)
            closedir(m_dir);
#endif
    }
    Q_DISABLE_COPY_MOVE(FolderEntries)

    // 0 when the folder is open, else the system's error code.
    int openError() const
    {
        return m_error;
    }

    // The next entry's name, nullopt at the end.
    std::optional<FolderName> next()
    {
        for (;;) {
            FolderName entry;
#ifdef Q_OS_WIN
            if (!m_haveNext)
                return std::nullopt;
            m_last = m_next;
            m_haveNext = FindNextFileW(m_find, &m_next);
            entry.name = QString::fromWCharArray(m_last.cFileName);
#else
            m_last = m_dir ? readdir(m_dir) : nullptr;
            if (!m_last)
                return std::nullopt;
            const QByteArray raw(m_last->d_name);
            entry.name = QFile::decodeName(raw);
            entry.encodable = QFile::encodeName(entry.name) == raw;
#endif
            if (entry.name != QLatin1String(".") && entry.name != QLatin1String(".."))
                return entry;
        }
    }

    // The kind of the entry next() gave last, never following a link; false
    // when it is gone since it was listed.
    bool statusOfLast(FileStatus& status) const
    {
#ifdef Q_OS_WIN
        status = windowsFileStatus(m_last.dwFileAttributes,
                                   (quint64(m_last.nFileSizeHigh) << 32) | m_last.nFileSizeLow,
                                   (quint64(m_last.ftLastWriteTime.dwHighDateTime) << 32) |
                                       m_last.ftLastWriteTime.dwLowDateTime);
        return true;
#else
        struct stat found;
        if (fstatat(dirfd(m_dir), m_last->d_name, &found, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        status = fileStatusOf(found);
        return true;
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW m_next{};
    WIN32_FIND_DATAW m_last{};
    bool m_haveNext = false;
#else
    DIR* m_dir = nullptr;
    const dirent* m_last = nullptr;
#endif
    int m_error = 0;
};

// The names of a folder that `wanted` keeps, sorted, out of at most `maxNames`
// looked at. nullopt with `error` set to the system's code when the folder
// cannot be read.
std::optional<FolderListing> listFolder(const QString& folder, qsizetype maxNames,
                                        const std::function<bool(const QString&)>& wanted,
                                        int& error)
{
    FolderEntries entries(folder);
    error = entries.openError();
    if (error != 0)
        return std::nullopt;
    FolderListing listing;
    qsizetype looked = 0;
    while (std::optional<FolderName> entry = entries.next()) {
        if (looked++ == maxNames) {
            listing.cut = true;
            break;
        }
        if (!wanted(entry->name) || !entries.statusOfLast(entry->status))
            continue;
        listing.names.push_back(std::move(*entry));
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const FolderName& a, const FolderName& b) { return a.name < b.name; });
    return listing;
}

// What a folder's name says about itself: a year file of a unit, a name that
// looks like one but cannot be (and why), or nothing of ours.
struct YearName {
    int year = 0;
    QString suffix;
    bool archive = false;
    QString problem; // set when the name starts as a year file's but is not a sound one
};

bool startsWithYear(const QString& text)
{
    return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

std::optional<YearName> readYearName(const FolderName& entry)
{
    const QString& text = entry.name;
    if (!startsWithYear(text))
        return std::nullopt;
    YearName name;
    name.year = text.left(4).toInt();
    const QString lower = text.toLower();
    const QString& ending = lower.endsWith(ArchiveEnding) ? ArchiveEnding : PlainEnding;
    if (!lower.endsWith(ending) || text.size() < 4 + ending.size())
        return std::nullopt;
    name.archive = &ending == &ArchiveEnding;
    name.suffix = text.mid(4, text.size() - 4 - ending.size());
    if (!text.endsWith(ending))
        name.problem = QStringLiteral("Името на файла завършва на „%1“, а годишните файлове на "
                                      "поделенията завършват на „.dat.zip“ или „.dat“, с малки "
                                      "букви. Файлът не е прочетен.")
                           .arg(text.right(ending.size()));
    else if (!entry.encodable)
        name.problem = QStringLiteral("Името на файла не е в кодировката на системата. Файлът "
                                      "не е прочетен.");
    else if (const std::optional<QString> problem = fileSuffixProblem(name.suffix))
        name.problem = QStringLiteral("Суфиксът „%1“ в името на файла %2, а такъв суфикс "
                                      "поделение няма. Файлът не е прочетен.")
                           .arg(name.suffix, *problem);
    return name;
}

// One file that may hold a unit's year.
struct Candidate {
    QString path;
    QString name;
    bool archive = false;
    // Position in the list of distinct folders, not in the list the caller passed.
    qsizetype folderIndex = 0;
    qint64 modified = 0; // nanoseconds since the epoch, as listed
    // As listed, in bytes. It serves to order the work between threads; the size limit is tested
    // again on the opened file.
    qint64 size = 0;
};

// Newest first; of two as new, the archive (what the unit itself uploads),
// then the earlier folder.
bool readBefore(const Candidate& a, const Candidate& b)
{
    if (a.modified != b.modified)
        return a.modified > b.modified;
    if (a.archive != b.archive)
        return a.archive;
    // Decides the last tie: a folder holds at most one archive and one plain file with a given
    // suffix, so two files of a unit that agree in kind come from different folders.
    return a.folderIndex < b.folderIndex;
}

// Made by findUnits() together with its first file, so candidates is not empty, and readUnits()
// relies on that when it calls front().
struct Unit {
    QString suffix;
    std::vector<Candidate> candidates; // in the order they are tried
};

// The folders once each, however they are named.
QStringList distinctFolders(const QStringList& folders)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        // The canonical path is empty for a folder that does not exist. The absolute path then
        // stands in, so the missing folder stays in the list and findUnits() can report it.
        const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
        if (!seen.contains(key)) {
            seen.insert(key);
            // Keeps the first spelling and the caller's order, on which the choice between equally
            // new files depends.
            distinct.append(folder);
        }
    }
    return distinct;
}

// Scans the folders for the year's files; tells every name that looks like
// one of them and is not, and every folder it cannot read.
std::vector<Unit> findUnits(const QStringList& folders, int year, const CentreReadLimits& limits,
                            std::vector<NotRead>& notRead)
{
    QHash<QString, qsizetype> unitOfSuffix;
    std::vector<Unit> units;
    const QString yearDigits = QString::number(year).rightJustified(4, QLatin1Char('0'));
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString folder = QFileInfo(folders[index]).absoluteFilePath();
        int error = 0;
        const std::optional<FolderListing> listing = listFolder(
            folder, limits.maxFilesInFolder,
            [&](const QString& name) { return name.startsWith(yearDigits); }, error);
        if (!listing) {
            notRead.push_back({folder, QStringLiteral("Папката не може да бъде прочетена: %1.")
                                           .arg(systemErrorText(error))});
            continue;
        }
        if (listing->cut)
            notRead.push_back(
                {folder, QStringLiteral("Папката съдържа повече от %1 имена. Прегледани са само "
                                        "първите %1 и годишните файлове сред останалите не са "
                                        "прочетени.")
                             .arg(limits.maxFilesInFolder)});
        const QDir dir(folder);
        for (const FolderName& entry : listing->names) {
            const std::optional<YearName> name = readYearName(entry);
            if (!name || name->year != year)
                continue;
            const QString path = dir.filePath(entry.name);
            if (!name->problem.isEmpty()) {
                notRead.push_back({path, name->problem});
                continue;
            }
            if (entry.status.kind != FileKind::Regular) {
                notRead.push_back({path, notRegularFileText(entry.status.kind)});
                continue;
            }
            auto found = unitOfSuffix.find(name->suffix);
            if (found == unitOfSuffix.end()) {
                found = unitOfSuffix.insert(name->suffix, qsizetype(units.size()));
                units.push_back({name->suffix, {}});
            }
            units[*found].candidates.push_back(
                {path, entry.name, name->archive, index, entry.status.modified, entry.status.size});
        }
    }
    for (Unit& unit : units)
        std::sort(unit.candidates.begin(), unit.candidates.end(), readBefore);
    return units;
}

// What the year's files may take of the memory, all units together, shared
// by the threads that read them.
class YearBudget final {
public:
    explicit YearBudget(qint64 bytes) : m_total(bytes), m_left(bytes) {}
    qint64 total() const { return m_total; }
    bool take(qint64 bytes)
    {
        qint64 left = m_left.load();
        do {
            if (bytes > left)
                return false;
        } while (!m_left.compare_exchange_weak(left, left - bytes));
        return true;
    }
    void giveBack(qint64 bytes) { m_left += bytes; }

private:
    const qint64 m_total;
    std::atomic<qint64> m_left;
};

// Bytes taken from the budget for one file, given back unless kept.
class Reservation final {
public:
    explicit Reservation(YearBudget& budget) : m_budget(budget) {}
    ~Reservation() { m_budget.giveBack(m_bytes); }
    Q_DISABLE_COPY_MOVE(Reservation)
    bool take(qint64 bytes)
    {
        if (!m_budget.take(bytes))
            return false;
        m_bytes += bytes;
        return true;
    }
    void keep() { m_bytes = 0; }

private:
    YearBudget& m_budget;
    qint64 m_bytes = 0;
};

QString overBudgetText(const QString& what, qint64 size, const YearBudget& budget)
{
    return QStringLiteral("%1 е %2, а годишните файлове на всички звена заедно могат да бъдат "
                          "до %3 и за него не остана място. Не е прочетен.")
        .arg(what, byteSizeText(size), byteSizeText(budget.total()));
}

// The year text of one file, or why not. The text stays taken from the
// budget in `text`; the archive's own bytes only while it is read.
OutsideFile readYearText(const Candidate& file, const CentreReadLimits& limits, YearBudget& budget,
                         Reservation& text)
{
    if (!file.archive) {
        if (!text.take(file.size))
            return {{}, overBudgetText(QStringLiteral("Файлът"), file.size, budget), {}};
        OutsideFile plain = readOutsideFile(file.path, limits.maxYearBytes, [&](qint64 size) {
            return QStringLiteral("Файлът е %1, а годишен файл може да бъде до %2. Не е прочетен.")
                .arg(byteSizeText(size), byteSizeText(limits.maxYearBytes));
        });
        // It may have grown since it was listed.
        const qint64 grown = plain.bytes.size() - file.size;
        if (plain.ok() && grown > 0 && !text.take(grown))
            return {{}, overBudgetText(QStringLiteral("Файлът"), plain.bytes.size(), budget), {}};
        return plain;
    }
    Reservation archiveBytes(budget);
    if (!archiveBytes.take(file.size))
        return {{}, overBudgetText(QStringLiteral("Архивът"), file.size, budget), {}};
    OutsideFile archive = readOutsideFile(file.path, limits.maxArchiveBytes, [&](qint64 size) {
        return QStringLiteral("Архивът е %1, а архив може да бъде до %2. Не е прочетен.")
            .arg(byteSizeText(size), byteSizeText(limits.maxArchiveBytes));
    });
    if (!archive.problem.isEmpty())
        return archive;
    const QString entryName = file.name.chopped(4); // without ".zip"
    YearText year =
        inflateYearArchive(archive.bytes, entryName, limits.maxYearBytes, [&](qint64 declared) {
            return text.take(declared)
                       ? QString()
                       : overBudgetText(QStringLiteral("Файлът „%1“ в архива").arg(entryName),
                                        declared, budget);
        });
    return {std::move(year.text), year.problem, archive.modified};
}

// What reading one unit came to: its year, when a file of it could be read,
// and what is told of its files.
struct UnitOutcome {
    std::optional<UnitYear> year;
    std::vector<NotRead> notRead;
};

// The bare name is enough when both files lie in one folder; otherwise the names may be identical,
// and the full path tells them apart.
QString displayedPathOf(const Candidate& read, const Candidate& other)
{
    return read.folderIndex == other.folderIndex ? read.name : read.path;
}

UnitOutcome readUnit(const Unit& unit, const CentreReadLimits& limits, YearBudget& budget)
{
    UnitOutcome outcome;
    for (const Candidate& file : unit.candidates) {
        if (outcome.year) {
            const Candidate& read =
                *std::find_if(unit.candidates.begin(), unit.candidates.end(),
                              [&](const Candidate& c) { return c.path == outcome.year->filePath; });
            outcome.notRead.push_back(
                {file.path, QStringLiteral("За същото поделение е прочетен по-новият файл „%1“. "
                                           "Този не е прочетен.")
                                .arg(displayedPathOf(read, file))});
            continue;
        }
        OutsideFile text;
        Reservation taken(budget);
        try {
            text = readYearText(file, limits, budget, taken);
        } catch (const std::bad_alloc&) {
            text.problem = QStringLiteral("Паметта не стигна, за да бъде прочетен файлът.");
        }
        if (!text.problem.isEmpty()) {
            outcome.notRead.push_back({file.path, text.problem});
            continue;
        }
        UnitYear year;
        year.suffix = unit.suffix;
        year.filePath = file.path;
        year.modified = text.modified;
        year.text = std::move(text.bytes);
        FaultLines lines = splitFaultLines(year.text);
        year.lines = std::move(lines.lines);
        if (lines.skipped > 0)
            outcome.notRead.push_back({file.path, skippedLinesText(lines)});
        outcome.year = std::move(year);
        taken.keep();
    }
    return outcome;
}

// Reads every unit on as many threads as the process has cores, the largest
// files first so that the threads end together.
std::vector<UnitOutcome> readUnits(const std::vector<Unit>& units, const CentreReadLimits& limits)
{
    std::vector<UnitOutcome> outcomes(units.size());
    std::vector<size_t> order(units.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return units[a].candidates.front().size > units[b].candidates.front().size;
    });
    std::atomic<size_t> next = 0;
    YearBudget budget(limits.maxTotalBytes);
    const auto work = [&] {
        for (size_t i = next++; i < order.size(); i = next++) {
            try {
                outcomes[order[i]] = readUnit(units[order[i]], limits, budget);
            } catch (const std::bad_alloc&) {
                outcomes[order[i]] = {};
                outcomes[order[i]].notRead.push_back(
                    {units[order[i]].candidates.front().path,
                     QStringLiteral("Паметта не стигна, за да бъде прочетен файлът.")});
            }
        }
    };
    const size_t threads = std::min<size_t>(usableCores(), units.size());
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    return outcomes;
}

// Ignores case first and lets the exact comparison settle ties, so the order does not depend on
// how the folders were listed: "ABC" comes just before "abc", and both before "abd".
bool suffixBefore(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

qint64 centreYearMemoryBound(qint64 usableMemory)
{
    constexpr qint64 Least = qint64(256) << 20;
    constexpr qint64 Most = qint64(4) << 30;
    return std::clamp(usableMemory / 4, Least, Most);
}

qint64 CentreReadLimits::defaultTotalBytes()
{
    static const qint64 bound = centreYearMemoryBound(usableMemoryBytes());
    return bound;
}

QList<int> centreYearsIn(const QStringList& folders)
{
    const qsizetype maxNames = CentreReadLimits{}.maxFilesInFolder;
    QList<int> years;
    for (const QString& folder : distinctFolders(folders)) {
        int error = 0;
        const std::optional<FolderListing> listing =
            listFolder(folder, maxNames, startsWithYear, error);
        if (!listing)
            continue;
        for (const FolderName& entry : listing->names) {
            const std::optional<YearName> name = readYearName(entry);
            if (name && name->problem.isEmpty() && name->year > 0 &&
                entry.status.kind == FileKind::Regular)
                years.append(name->year);
        }
    }
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

// Returns the units in order of suffix. In notRead, what was found while scanning the folders
// comes first, then what reading told, unit by unit. A unit with no readable file appears there
// alone. A year that does not fit four digits gives an empty result.
CentreFolderRead readCentreYear(const QStringList& folders, int year,
                                const CentreReadLimits& limits)
{
    CentreFolderRead read;
    if (year < 0 || year > 9999)
        return read;
    std::vector<Unit> units = findUnits(distinctFolders(folders), year, limits, read.notRead);
    std::sort(units.begin(), units.end(),
              [](const Unit& a, const Unit& b) { return suffixBefore(a.suffix, b.suffix); });
    std::vector<UnitOutcome> outcomes = readUnits(units, limits);
    for (UnitOutcome& outcome : outcomes) {
        if (outcome.year)
            read.units.push_back(std::move(*outcome.year));
        for (NotRead& told : outcome.notRead)
            read.notRead.push_back(std::move(told));
    }
    return read;
}
