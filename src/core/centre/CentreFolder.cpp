#include "centre/CentreFolder.h"

#include "centre/UnitYearText.h"
#include "common/FileReason.h"
#include "common/TwoThreads.h"
#include "settings/FileSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <thread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString ArchiveEnding = QStringLiteral(".dat.zip");
const QString PlainEnding = QStringLiteral(".dat");

// The kind of thing a name stands for, never following a link.
enum class EntryKind {
    Regular,
    Link, // a symbolic link (on Windows, any reparse point: a link or a junction)
    Folder,
    Other, // a device, a named pipe, a socket
};

struct EntryStatus {
    EntryKind kind = EntryKind::Other;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 size = 0;
};

// The system's error code of the call that failed just now: GetLastError()
// on Windows, errno elsewhere.
int lastSystemError()
{
#ifdef Q_OS_WIN
    return int(GetLastError());
#else
    return errno;
#endif
}

QString systemErrorText(int code)
{
    return fileReasonText(fileReasonOfSystemError(code), qt_error_string(code));
}

#ifdef Q_OS_WIN
qint64 nanosecondsOf(const FILETIME& time)
{
    // 100-nanosecond steps since 1601 to nanoseconds since 1970.
    const qint64 steps = (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (steps - 116444736000000000LL) * 100;
}

EntryStatus statusOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written)
{
    EntryStatus status;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.kind = EntryKind::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        status.kind = EntryKind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        status.kind = EntryKind::Other;
    else
        status.kind = EntryKind::Regular;
    status.size = (qint64(sizeHigh) << 32) | sizeLow;
    status.modified = nanosecondsOf(written);
    return status;
}
#else
EntryStatus statusOf(const struct stat& status)
{
    EntryStatus entry;
    if (S_ISLNK(status.st_mode))
        entry.kind = EntryKind::Link;
    else if (S_ISDIR(status.st_mode))
        entry.kind = EntryKind::Folder;
    else if (S_ISREG(status.st_mode))
        entry.kind = EntryKind::Regular;
    entry.size = qint64(status.st_size);
    entry.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return entry;
}
#endif

// A name of a folder, the kind of thing it names (not followed when it is a
// link), and whether the name is in the system's encoding: on Unix a name
// is any bytes, and one that is not in the system's encoding cannot be
// named back by its text.
struct FolderName {
    QString name;
    bool encodable = true;
    EntryStatus status;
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
        m_find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &m_next,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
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
    int openError() const { return m_error; }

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
    bool statusOfLast(EntryStatus& status) const
    {
#ifdef Q_OS_WIN
        status = statusOf(m_last.dwFileAttributes, m_last.nFileSizeHigh, m_last.nFileSizeLow,
                          m_last.ftLastWriteTime);
        return true;
#else
        struct stat found;
        if (fstatat(dirfd(m_dir), m_last->d_name, &found, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        status = statusOf(found);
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

QString notRegularFileText(EntryKind kind)
{
    if (kind == EntryKind::Link)
        return QStringLiteral("Това е символна връзка, а се четат само обикновени файлове. "
                              "Не е прочетена.");
    if (kind == EntryKind::Folder)
        return QStringLiteral("Това е папка, а не годишен файл. Не е прочетена.");
    return QStringLiteral("Това не е обикновен файл, а устройство, именуван канал или гнездо. "
                          "Не е прочетен.");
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
    const QString yearDigits = QString::number(year).rightJustified(4, QLatin1Char('0'));
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString folder = QFileInfo(folders[index]).absoluteFilePath();
        int error = 0;
        const std::optional<FolderListing> listing =
            listFolder(folder, limits.maxFilesInFolder,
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
            if (entry.status.kind != EntryKind::Regular) {
                notRead.push_back({path, notRegularFileText(entry.status.kind)});
                continue;
            }
            auto found = unitOfSuffix.find(name->suffix);
            if (found == unitOfSuffix.end()) {
                found = unitOfSuffix.insert(name->suffix, qsizetype(units.size()));
                units.push_back({name->suffix, {}});
            }
            units[*found].candidates.push_back({path, entry.name, name->archive, index,
                                                entry.status.modified, entry.status.size});
        }
    }
    for (Unit& unit : units)
        std::sort(unit.candidates.begin(), unit.candidates.end(), readBefore);
    return units;
}

// A file open for reading, never through a link: on Unix a link is not
// opened at all (O_NOFOLLOW), on Windows the link itself is opened
// (FILE_FLAG_OPEN_REPARSE_POINT) and its status tells it. Opening never
// waits, not even for a named pipe without a writer.
class FileHandle final {
public:
    explicit FileHandle(const QString& path)
    {
#ifdef Q_OS_WIN
        m_handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                               GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        m_error = m_handle == INVALID_HANDLE_VALUE ? lastSystemError() : 0;
#else
        m_fd = open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        m_error = m_fd < 0 ? lastSystemError() : 0;
#endif
    }
    ~FileHandle()
    {
#ifdef Q_OS_WIN
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
#else
        if (m_fd >= 0)
            close(m_fd);
#endif
    }
    Q_DISABLE_COPY_MOVE(FileHandle)

    // 0 when the file is open, else the system's error code.
    int openError() const { return m_error; }
    // The file could not be opened because it is a link.
    bool isLink() const
    {
#ifdef Q_OS_WIN
        return false;
#else
        return m_error == ELOOP;
#endif
    }

    // The open file's kind, size and time; false with `error` set when the
    // system cannot tell.
    bool status(EntryStatus& status, int& error) const
    {
#ifdef Q_OS_WIN
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(m_handle, &info)) {
            error = lastSystemError();
            return false;
        }
        status = statusOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow,
                          info.ftLastWriteTime);
        if (status.kind == EntryKind::Regular && GetFileType(m_handle) != FILE_TYPE_DISK)
            status.kind = EntryKind::Other;
        return true;
#else
        struct stat found;
        if (fstat(m_fd, &found) != 0) {
            error = lastSystemError();
            return false;
        }
        status = statusOf(found);
        return true;
#endif
    }

    // Reads up to `size` bytes: how many were read, 0 at the end, -1 with
    // `error` set when the read failed.
    qint64 read(char* data, qint64 size, int& error) const
    {
#ifdef Q_OS_WIN
        DWORD got = 0;
        const DWORD asked = DWORD(std::min<qint64>(size, 1 << 30));
        if (!ReadFile(m_handle, data, asked, &got, nullptr)) {
            error = lastSystemError();
            return -1;
        }
        return qint64(got);
#else
        for (;;) {
            const ssize_t got = ::read(m_fd, data, size_t(size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = lastSystemError();
            return qint64(got);
        }
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
    int m_error = 0;
};

QString systemReason(int code)
{
    return QStringLiteral("Файлът не може да бъде прочетен: %1.").arg(systemErrorText(code));
}

// A file's bytes, or why not.
struct FileBytes {
    QByteArray bytes;
    QString problem;
    QDateTime modified;
};

// Reads a regular file whole, refusing it when it is larger than `maxBytes`
// (also when it grows past that while read). `tooLarge` words the refusal.
FileBytes readRegularFile(const QString& path, qint64 maxBytes,
                          const std::function<QString(qint64)>& tooLarge)
{
    FileBytes result;
    const FileHandle file(path);
    if (file.openError() != 0) {
        result.problem = file.isLink() ? notRegularFileText(EntryKind::Link)
                                       : systemReason(file.openError());
        return result;
    }
    EntryStatus status;
    int error = 0;
    if (!file.status(status, error)) {
        result.problem = systemReason(error);
        return result;
    }
    if (status.kind != EntryKind::Regular) {
        result.problem = notRegularFileText(status.kind);
        return result;
    }
    result.modified = QDateTime::fromMSecsSinceEpoch(status.modified / 1000000);
    if (status.size > maxBytes) {
        result.problem = tooLarge(status.size);
        return result;
    }
    // One byte more than the file's size, to see it grow while it is read.
    QByteArray bytes(qsizetype(status.size) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                result.problem = tooLarge(filled);
                return result;
            }
            bytes.resize(std::min(maxBytes + 1, qint64(bytes.size()) * 2));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled, error);
        if (got < 0) {
            result.problem = systemReason(error);
            return result;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    return result;
}

// The year text of one file, or why not.
FileBytes readYearText(const Candidate& file, const CentreReadLimits& limits)
{
    if (!file.archive)
        return readRegularFile(file.path, limits.maxYearBytes, [&](qint64 size) {
            return QStringLiteral("Файлът е %1, а годишен файл може да бъде до %2. Не е прочетен.")
                .arg(byteSizeText(size), byteSizeText(limits.maxYearBytes));
        });
    FileBytes archive = readRegularFile(file.path, limits.maxArchiveBytes, [&](qint64 size) {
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
        FileBytes text;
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
        int error = 0;
        const std::optional<FolderListing> listing =
            listFolder(folder, maxNames, startsWithYear, error);
        if (!listing)
            continue;
        for (const FolderName& entry : listing->names) {
            const std::optional<YearName> name = readYearName(entry);
            if (name && name->problem.isEmpty() && name->year > 0 &&
                entry.status.kind == EntryKind::Regular)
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
