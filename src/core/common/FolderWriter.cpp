#include "common/FolderWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <cstring>
#include <qt_windows.h>
#include <string>
#include <utility>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString FolderWriter::folderFaultText(FolderFault fault)
{
    switch (fault) {
    case FolderFault::None:
        break;
    case FolderFault::Missing:
        return QStringLiteral("липсва");
    case FolderFault::Link:
        return QStringLiteral("символна връзка, а не папка");
    case FolderFault::NotFolder:
        return QStringLiteral("файл, а не папка");
    case FolderFault::NotOwned:
        return QStringLiteral("на друг потребител");
    case FolderFault::Unreadable:
        return QStringLiteral("недостъпна");
    }
    return QString();
}

FolderWriter::FolderWriter(const QString& folder, const QString& name)
    : m_folder(folder), m_name(name)
{
}

#ifdef Q_OS_WIN

// Windows: the folder is opened without following a reparse point (a link or
// a junction is refused) and held open, without letting it be deleted or
// renamed, until the writer goes: the path names that folder all along. The
// temporary file is made as a new file (CREATE_NEW never opens an existing
// one, nor follows a link in its place), and the rename and the removal go
// through its own handle, so they move or remove that very file and nothing
// put under its name. The folder's owner is not checked: an NTFS owner is no
// POSIX user, and the user's profile folders are the user's own by their
// access lists.
namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

// Opens a folder without following a reparse point; its kind in `fault`.
HANDLE openFolder(const QString& path, FolderWriter::FolderFault* fault)
{
    const HANDLE folder = CreateFileW(
        nativePath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *fault = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                     ? FolderWriter::FolderFault::Missing
                     : FolderWriter::FolderFault::Unreadable;
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder, &info))
        *fault = FolderWriter::FolderFault::Unreadable;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        *fault = FolderWriter::FolderFault::Link;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        *fault = FolderWriter::FolderFault::NotFolder;
    else {
        *fault = FolderWriter::FolderFault::None;
        return folder;
    }
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
}

bool readAt(HANDLE file, char* into, DWORD size, qint64 at)
{
    while (size > 0) {
        OVERLAPPED where{};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD got = 0;
        if (!ReadFile(file, into, size, &got, &where) || got == 0)
            return false;
        into += got;
        size -= got;
        at += got;
    }
    return true;
}

FILETIME fileTimeOf(const QDateTime& time)
{
    // Milliseconds since 1970 to 100-nanosecond steps since 1601.
    const quint64 steps = quint64(time.toMSecsSinceEpoch()) * 10000 + 116444736000000000ULL;
    return {DWORD(steps), DWORD(steps >> 32)};
}

} // namespace

FolderWriter::FolderFault FolderWriter::checkFolder(const QString& path)
{
    FolderFault fault = FolderFault::None;
    const HANDLE folder = openFolder(path, &fault);
    if (folder != INVALID_HANDLE_VALUE)
        CloseHandle(folder);
    return fault;
}

FolderWriter::FolderFault FolderWriter::makeFolder(const QString& path)
{
    if (checkFolder(path) == FolderFault::Missing && !QDir().mkpath(path))
        return FolderFault::Unreadable;
    return checkFolder(path);
}

FolderWriter::~FolderWriter()
{
    discard();
    if (m_folderHandle)
        CloseHandle(m_folderHandle);
}

void FolderWriter::fail(int errorCode)
{
    m_failed = true;
    m_error = qt_error_string(errorCode);
}

bool FolderWriter::open()
{
    const HANDLE folder = openFolder(m_folder, &m_folderFault);
    if (folder == INVALID_HANDLE_VALUE) {
        const int error = int(GetLastError());
        if (m_folderFault == FolderFault::Unreadable)
            fail(error);
        else {
            m_failed = true;
            m_error = QStringLiteral("папката е ") + folderFaultText(m_folderFault);
        }
        return false;
    }
    m_folderHandle = folder;
    // A name that no year file or archive can have: it starts with a dot.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            QStringLiteral(".%1.%2.part")
                .arg(m_name)
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const HANDLE file =
            CreateFileW(nativePath(QDir(m_folder).filePath(candidate)).c_str(),
                        GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_fileHandle = file;
            m_temporaryName = candidate;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    fail(int(GetLastError()));
    return false;
}

bool FolderWriter::write(QByteArrayView bytes)
{
    if (!m_fileHandle || m_failed)
        return false;
    const char* from = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD put = 0;
        const DWORD asked = DWORD(std::min<qsizetype>(left, qsizetype(1) << 30));
        if (!WriteFile(m_fileHandle, from, asked, &put, nullptr) || put == 0) {
            fail(put == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL
                                                             : int(GetLastError()));
            return false;
        }
        from += put;
        left -= put;
        m_written += put;
    }
    return true;
}

bool FolderWriter::sameAsExisting()
{
    if (!m_fileHandle || m_failed)
        return false;
    const HANDLE existing =
        CreateFileW(nativePath(QDir(m_folder).filePath(m_name)).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
        return false;
    bool same = false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(existing, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
        ((qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == m_written) {
        constexpr DWORD Piece = 64 * 1024;
        QByteArray ours(Piece, Qt::Uninitialized);
        QByteArray theirs(Piece, Qt::Uninitialized);
        same = true;
        for (qint64 at = 0; same && at < m_written; at += Piece) {
            const DWORD size = DWORD(std::min<qint64>(Piece, m_written - at));
            same = readAt(m_fileHandle, ours.data(), size, at) &&
                   readAt(existing, theirs.data(), size, at) &&
                   memcmp(ours.constData(), theirs.constData(), size) == 0;
        }
    }
    CloseHandle(existing);
    return same;
}

bool FolderWriter::commit()
{
    if (!m_fileHandle || m_failed)
        return false;
    if (m_modified.isValid()) {
        const FILETIME written = fileTimeOf(m_modified);
        SetFileTime(m_fileHandle, nullptr, nullptr, &written); // else merely fetched again
    }
    if (!FlushFileBuffers(m_fileHandle)) {
        fail(int(GetLastError()));
        return false;
    }
    // Renamed through its own handle: the file written here takes the name,
    // replacing whatever the name held (a link itself, never its target).
    const std::wstring target = nativePath(QDir(m_folder).filePath(m_name));
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    QByteArray buffer(qsizetype(sizeof(FILE_RENAME_INFO) + nameBytes), '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(nameBytes);
    memcpy(rename->FileName, target.data(), nameBytes);
    if (!SetFileInformationByHandle(m_fileHandle, FileRenameInfo, rename, DWORD(buffer.size()))) {
        fail(int(GetLastError()));
        return false;
    }
    m_temporaryName.clear();
    CloseHandle(std::exchange(m_fileHandle, nullptr));
    return true;
}

void FolderWriter::discard()
{
    if (!m_fileHandle)
        return;
    if (!m_temporaryName.isEmpty()) {
        // Removes the file this handle holds, whatever its name holds now.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        SetFileInformationByHandle(m_fileHandle, FileDispositionInfo, &remove, sizeof remove);
    }
    CloseHandle(std::exchange(m_fileHandle, nullptr));
    m_temporaryName.clear();
}

#else

namespace {

class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens a folder to work in, refusing a link and a folder of another user.
int openFolder(const QString& path, FolderWriter::FolderFault* fault)
{
    Descriptor folder(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        const int error = errno;
        struct stat status;
        if (lstat(QFile::encodeName(path).constData(), &status) == 0) {
            if (S_ISLNK(status.st_mode))
                *fault = FolderWriter::FolderFault::Link;
            else if (!S_ISDIR(status.st_mode))
                *fault = FolderWriter::FolderFault::NotFolder;
            else
                *fault = FolderWriter::FolderFault::Unreadable;
        } else
            *fault = error == ENOENT ? FolderWriter::FolderFault::Missing
                                     : FolderWriter::FolderFault::Unreadable;
        errno = error;
        return -1;
    }
    struct stat status;
    if (fstat(folder.get(), &status) != 0) {
        *fault = FolderWriter::FolderFault::Unreadable;
        return -1;
    }
    if (status.st_uid != geteuid()) {
        *fault = FolderWriter::FolderFault::NotOwned;
        return -1;
    }
    *fault = FolderWriter::FolderFault::None;
    return folder.release();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool readFully(int fd, char* into, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t got = pread(fd, into, size, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= size_t(got);
        at += got;
    }
    return true;
}

} // namespace

FolderWriter::FolderFault FolderWriter::checkFolder(const QString& path)
{
    FolderFault fault = FolderFault::None;
    const Descriptor folder(openFolder(path, &fault));
    return fault;
}

FolderWriter::FolderFault FolderWriter::makeFolder(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    if (!QFileInfo(parent).isDir())
        QDir().mkpath(parent);
    // mkdir never follows a link in the last place: a link there stays and is refused.
    if (mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
        return errno == ENOENT ? FolderFault::Missing : FolderFault::Unreadable;
    return checkFolder(absolute);
}

FolderWriter::~FolderWriter()
{
    discard();
    if (m_folderFd >= 0)
        close(m_folderFd);
}

void FolderWriter::fail(int errorNumber)
{
    m_failed = true;
    m_error = qt_error_string(errorNumber);
}

bool FolderWriter::open()
{
    m_folderFd = openFolder(m_folder, &m_folderFault);
    if (m_folderFd < 0) {
        const int error = errno;
        if (m_folderFault == FolderFault::Unreadable)
            fail(error);
        else {
            m_failed = true;
            m_error = QStringLiteral("папката е ") + folderFaultText(m_folderFault);
        }
        return false;
    }
    // A name that no year file or archive can have: it starts with a dot.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            QStringLiteral(".%1.%2.part")
                .arg(m_name)
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        m_fd = openat(m_folderFd, QFile::encodeName(candidate).constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporaryName = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    fail(errno);
    return false;
}

bool FolderWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0 || m_failed)
        return false;
    const char* from = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(m_fd, from, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            fail(put < 0 ? errno : ENOSPC);
            return false;
        }
        from += put;
        left -= put;
        m_written += put;
    }
    return true;
}

bool FolderWriter::sameAsExisting()
{
    if (m_fd < 0 || m_failed)
        return false;
    const Descriptor existing(openat(m_folderFd, QFile::encodeName(m_name).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (existing.get() < 0 || fstat(existing.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != m_written)
        return false;
    constexpr size_t Piece = 64 * 1024;
    QByteArray ours(Piece, Qt::Uninitialized);
    QByteArray theirs(Piece, Qt::Uninitialized);
    for (qint64 at = 0; at < m_written; at += Piece) {
        const size_t size = size_t(std::min<qint64>(Piece, m_written - at));
        if (!readFully(m_fd, ours.data(), size, off_t(at)) ||
            !readFully(existing.get(), theirs.data(), size, off_t(at)) ||
            memcmp(ours.constData(), theirs.constData(), size) != 0)
            return false;
    }
    return true;
}

bool FolderWriter::commit()
{
    if (m_fd < 0 || m_failed)
        return false;
    if (m_modified.isValid()) {
        const qint64 ms = m_modified.toMSecsSinceEpoch();
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {time_t(ms / 1000), long((ms % 1000) * 1000000)}};
        futimens(m_fd, times); // a copy without the server's time is merely fetched again
    }
    if (fsync(m_fd) != 0) {
        fail(errno);
        return false;
    }
    // The rename moves whatever the temporary's name holds: it must still be
    // the file written here, not something another account put in its place.
    struct stat written;
    struct stat named;
    const QByteArray temporary = QFile::encodeName(m_temporaryName);
    if (fstat(m_fd, &written) != 0 ||
        fstatat(m_folderFd, temporary.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(written, named)) {
        m_failed = true;
        m_error = QStringLiteral("временният файл беше подменен по време на изтеглянето");
        return false;
    }
    if (renameat(m_folderFd, temporary.constData(), m_folderFd,
                 QFile::encodeName(m_name).constData()) != 0) {
        fail(errno);
        return false;
    }
    m_temporaryName.clear();
    fsync(m_folderFd); // the new name on the disk too; the file itself is there already
    close(std::exchange(m_fd, -1));
    return true;
}

void FolderWriter::discard()
{
    if (m_fd >= 0)
        close(std::exchange(m_fd, -1));
    if (!m_temporaryName.isEmpty() && m_folderFd >= 0) {
        // Only a file of ours is removed: a link put in its place is left as it is.
        struct stat named;
        if (fstatat(m_folderFd, QFile::encodeName(m_temporaryName).constData(), &named,
                    AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(named.st_mode))
            unlinkat(m_folderFd, QFile::encodeName(m_temporaryName).constData(), 0);
    }
    m_temporaryName.clear();
}

#endif
