#include "centre/CentreFolder.h"

#include "centre/UnitYearText.h"
#include "common/FileReason.h"
#include "common/OutsideFile.h"
#include "common/TwoThreads.h"
#include "settings/FileSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString ArchiveEnding = QStringLiteral(".dat.zip");
const QString PlainEnding = QStringLiteral(".dat");

// A name of a folder, as the folder holds it, and the kind of thing it names
// (not followed when it is a symbolic link).
struct FolderName {
    QByteArray raw;
    struct stat status;
};

struct FolderListing {
    std::vector<FolderName> names;
    bool cut = false; // there were more names than looked at
};

class DirHandle final {
public:
    explicit DirHandle(const QByteArray& path) : m_dir(opendir(path.constData())) {}
    ~DirHandle()
    {
        if (m_dir)
            closedir(m_dir);
    }
    Q_DISABLE_COPY_MOVE(DirHandle)
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

// The names of a folder that `wanted` keeps, sorted, out of at most `maxNames`
// looked at. nullopt with errno set when the folder cannot be read.
std::optional<FolderListing> listFolder(const QString& folder, qsizetype maxNames,
                                        const std::function<bool(const QByteArray&)>& wanted)
{
    const DirHandle dir(QFile::encodeName(folder));
    if (!dir.get())
        return std::nullopt;
    FolderListing listing;
    qsizetype looked = 0;
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        if (looked++ == maxNames) {
            listing.cut = true;
            break;
        }
        if (!wanted(raw))
            continue;
        FolderName name{raw, {}};
        if (fstatat(dirfd(dir.get()), entry->d_name, &name.status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        listing.names.push_back(std::move(name));
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const FolderName& a, const FolderName& b) { return a.raw < b.raw; });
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

bool startsWithYear(const QByteArray& raw)
{
    return raw.size() >= 4 &&
           std::all_of(raw.begin(), raw.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<YearName> readYearName(const QByteArray& raw)
{
    if (!startsWithYear(raw))
        return std::nullopt;
    YearName name;
    name.year = raw.left(4).toInt();
    const QString text = QFile::decodeName(raw);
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
    else if (QFile::encodeName(text) != raw)
        name.problem = QStringLiteral("Името на файла не е в кодировката на системата. Файлът "
                                      "не е прочетен.");
    else if (const std::optional<QString> problem = fileSuffixProblem(name.suffix))
        name.problem = QStringLiteral("Суфиксът „%1“ в името на файла %2, а такъв суфикс "
                                      "поделение няма. Файлът не е прочетен.")
                           .arg(name.suffix, *problem);
    return name;
}

QString notRegularFileText(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return symbolicLinkText();
    if (S_ISDIR(status.st_mode))
        return folderText();
    return otherKindText();
}

// As readOutsideFile() tells a file's time: never later than its status change.
qint64 modifiedNanoseconds(const struct stat& status)
{
    const auto nanoseconds = [](const timespec& time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return std::min(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim));
}

// One file that may hold a unit's year.
struct Candidate {
    QString path;
    QString name;
    bool archive = false;
    qsizetype folderIndex = 0;
    qint64 modified = 0; // nanoseconds since the epoch, as listed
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
    return a.folderIndex < b.folderIndex;
}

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
        const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
        if (!seen.contains(key)) {
            seen.insert(key);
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
    const QByteArray yearDigits = QByteArray::number(year).rightJustified(4, '0');
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString folder = QFileInfo(folders[index]).absoluteFilePath();
        errno = 0;
        const std::optional<FolderListing> listing =
            listFolder(folder, limits.maxFilesInFolder,
                       [&](const QByteArray& raw) { return raw.startsWith(yearDigits); });
        if (!listing) {
            notRead.push_back(
                {folder, QStringLiteral("Папката не може да бъде прочетена: %1.")
                             .arg(fileReasonText(fileReasonOfErrno(errno),
                                                 QString::fromLocal8Bit(strerror(errno))))});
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
            const std::optional<YearName> name = readYearName(entry.raw);
            if (!name || name->year != year)
                continue;
            const QString path = dir.filePath(QFile::decodeName(entry.raw));
            if (!name->problem.isEmpty()) {
                notRead.push_back({path, name->problem});
                continue;
            }
            if (!S_ISREG(entry.status.st_mode)) {
                notRead.push_back({path, notRegularFileText(entry.status)});
                continue;
            }
            auto found = unitOfSuffix.find(name->suffix);
            if (found == unitOfSuffix.end()) {
                found = unitOfSuffix.insert(name->suffix, qsizetype(units.size()));
                units.push_back({name->suffix, {}});
            }
            units[*found].candidates.push_back({path, QFile::decodeName(entry.raw), name->archive,
                                                index, modifiedNanoseconds(entry.status),
                                                qint64(entry.status.st_size)});
        }
    }
    for (Unit& unit : units)
        std::sort(unit.candidates.begin(), unit.candidates.end(), readBefore);
    return units;
}

// The year text of one file, or why not.
OutsideFile readYearText(const Candidate& file, const CentreReadLimits& limits)
{
    if (!file.archive)
        return readOutsideFile(file.path, limits.maxYearBytes, [&](qint64 size) {
            return QStringLiteral("Файлът е %1, а годишен файл може да бъде до %2. Не е прочетен.")
                .arg(byteSizeText(size), byteSizeText(limits.maxYearBytes));
        });
    OutsideFile archive = readOutsideFile(file.path, limits.maxArchiveBytes, [&](qint64 size) {
        return QStringLiteral("Архивът е %1, а архив може да бъде до %2. Не е прочетен.")
            .arg(byteSizeText(size), byteSizeText(limits.maxArchiveBytes));
    });
    if (!archive.problem.isEmpty())
        return archive;
    const QString entryName = file.name.chopped(4); // without ".zip"
    YearText year = inflateYearArchive(archive.bytes, entryName, limits.maxYearBytes);
    return {std::move(year.text), year.problem, archive.modified};
}

// What reading one unit came to: its year, when a file of it could be read,
// and what is told of its files.
struct UnitOutcome {
    std::optional<UnitYear> year;
    std::vector<NotRead> notRead;
};

QString displayedPathOf(const Candidate& read, const Candidate& other)
{
    return read.folderIndex == other.folderIndex ? read.name : read.path;
}

UnitOutcome readUnit(const Unit& unit, const CentreReadLimits& limits)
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
        try {
            text = readYearText(file, limits);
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
    const auto work = [&] {
        for (size_t i = next++; i < order.size(); i = next++) {
            try {
                outcomes[order[i]] = readUnit(units[order[i]], limits);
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

bool suffixBefore(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

QList<int> centreYearsIn(const QStringList& folders)
{
    const qsizetype maxNames = CentreReadLimits{}.maxFilesInFolder;
    QList<int> years;
    for (const QString& folder : distinctFolders(folders)) {
        const std::optional<FolderListing> listing =
            listFolder(folder, maxNames, [](const QByteArray& raw) { return startsWithYear(raw); });
        if (!listing)
            continue;
        for (const FolderName& entry : listing->names) {
            const std::optional<YearName> name = readYearName(entry.raw);
            if (name && name->problem.isEmpty() && name->year > 0 && S_ISREG(entry.status.st_mode))
                years.append(name->year);
        }
    }
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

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
