#include "common/OutsideFile.h"

#include "common/FileReason.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString systemReason(int errorNumber)
{
    return QStringLiteral("Файлът не може да бъде прочетен: %1.")
        .arg(fileReasonText(fileReasonOfErrno(errorNumber),
                            QString::fromLocal8Bit(std::strerror(errorNumber))));
}

#ifndef Q_OS_WIN

class FileHandle final {
public:
    explicit FileHandle(const QString& path)
        : m_fd(open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(FileHandle)
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString notRegularText(mode_t mode)
{
    if (S_ISLNK(mode))
        return symbolicLinkText();
    if (S_ISDIR(mode))
        return folderText();
    return otherKindText();
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

#endif

} // namespace

QString symbolicLinkText()
{
    return QStringLiteral("Това е символна връзка, а се четат само обикновени файлове. "
                          "Не е прочетена.");
}

QString folderText()
{
    return QStringLiteral("Това е папка, а не годишен файл. Не е прочетена.");
}

QString otherKindText()
{
    return QStringLiteral("Това не е обикновен файл, а устройство, именуван канал или гнездо. "
                          "Не е прочетен.");
}

#ifdef Q_OS_WIN

// Windows: no named pipe or device lives under a plain path of a folder, so
// the kind is checked by QFileInfo and the file read by QFile. (For the
// Windows port: a reparse point is refused like a link.)
OutsideFile readOutsideFile(const QString& path, qint64 maxBytes,
                            const std::function<QString(qint64 size)>& tooLarge)
{
    OutsideFile result;
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction()) {
        result.problem = symbolicLinkText();
        return result;
    }
    if (info.isDir()) {
        result.problem = folderText();
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("Файлът не може да бъде прочетен: %1.")
                             .arg(fileErrorReason(file.errorString()));
        return result;
    }
    result.modified = info.lastModified();
    if (file.size() > maxBytes) {
        result.problem = tooLarge(file.size());
        return result;
    }
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes) {
        result.problem = tooLarge(result.bytes.size());
        result.bytes.clear();
    }
    return result;
}

#else

OutsideFile readOutsideFile(const QString& path, qint64 maxBytes,
                            const std::function<QString(qint64 size)>& tooLarge)
{
    OutsideFile result;
    const FileHandle file(path);
    if (file.get() < 0) {
        result.problem = errno == ELOOP ? symbolicLinkText() : systemReason(errno);
        return result;
    }
    struct stat status;
    if (fstat(file.get(), &status) != 0) {
        result.problem = systemReason(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.problem = notRegularText(status.st_mode);
        return result;
    }
    const qint64 modified = std::min(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim));
    result.modified = QDateTime::fromMSecsSinceEpoch(modified / 1000000);
    if (status.st_size > maxBytes) {
        result.problem = tooLarge(status.st_size);
        return result;
    }
    // One byte more than the file's size, to see it grow while it is read.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                result.problem = tooLarge(filled);
                return result;
            }
            bytes.resize(std::min(maxBytes + 1, qint64(bytes.size()) * 2));
        }
        const ssize_t got = read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.problem = systemReason(errno);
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

#endif
