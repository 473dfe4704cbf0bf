#include "common/FolderWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QSaveFile>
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

// Windows (to be finished by the Windows port): the same checks through Qt.
// A link or junction in place of the folder is refused, the folder's owner is
// not checked (an NTFS owner is no POSIX user), and the file is written by
// QSaveFile, which writes a new temporary file and replaces the name by
// MoveFileEx. ReplaceFile and FILE_FLAG_OPEN_REPARSE_POINT would give what
// openat() gives below.
FolderWriter::FolderFault FolderWriter::checkFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return FolderFault::Link;
    if (!info.exists())
        return FolderFault::Missing;
    if (!info.isDir())
        return FolderFault::NotFolder;
    return FolderFault::None;
}

FolderWriter::FolderFault FolderWriter::makeFolder(const QString& path)
{
    if (checkFolder(path) == FolderFault::Missing && !QDir().mkpath(path))
        return FolderFault::Unreadable;
    return checkFolder(path);
}

FolderWriter::~FolderWriter()
{
    delete m_file;
}

void FolderWriter::fail(int)
{
    m_failed = true;
    m_error = m_file ? m_file->errorString() : QString();
}

bool FolderWriter::open()
{
    m_folderFault = checkFolder(m_folder);
    if (m_folderFault != FolderFault::None) {
        m_error = QStringLiteral("папката е ") + folderFaultText(m_folderFault);
        return false;
    }
    m_file = new QSaveFile(QDir(m_folder).filePath(m_name));
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(0);
        return false;
    }
    return true;
}

bool FolderWriter::write(QByteArrayView bytes)
{
    if (!m_file || m_failed || m_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        fail(0);
        return false;
    }
    m_written += bytes.size();
    return true;
}

bool FolderWriter::sameAsExisting()
{
    return false; // compared by the Windows port; replacing an equal copy is harmless
}

bool FolderWriter::commit()
{
    if (!m_file || m_failed || !m_file->commit()) {
        fail(0);
        return false;
    }
    if (m_modified.isValid()) {
        QFile copy(QDir(m_folder).filePath(m_name));
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(m_modified, QFileDevice::FileModificationTime);
    }
    return true;
}

void FolderWriter::discard()
{
    if (m_file)
        m_file->cancelWriting();
    delete m_file;
    m_file = nullptr;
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
