#include "common/OutsideFile.h"

#include "common/FileReason.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString systemReason(int code)
{
    return QStringLiteral("Файлът не може да бъде прочетен: %1.").arg(systemErrorText(code));
}

#ifdef Q_OS_WIN
quint64 fileTimeOf(const FILETIME& time)
{
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
#endif

// A file open for reading, never through a link: on Unix a link is not
// opened at all (O_NOFOLLOW), on Windows the link itself is opened
// (FILE_FLAG_OPEN_REPARSE_POINT) and its status tells it. Opening never
// waits, not even for a named pipe without a writer.
class FileHandle final {
public:
    explicit FileHandle(const QString& path)
    {
#ifdef Q_OS_WIN
        m_handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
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
    int openError() const
    {
        return m_error;
    }
    // The file was not opened because it is a link.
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
    bool status(FileStatus& status, int& error) const
    {
#ifdef Q_OS_WIN
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(m_handle, &info)) {
            error = lastSystemError();
            return false;
        }
        quint64 written = fileTimeOf(info.ftLastWriteTime);
        // Never later than the moment this machine last changed the file.
        FILE_BASIC_INFO basic;
        if (GetFileInformationByHandleEx(m_handle, FileBasicInfo, &basic, sizeof basic))
            written = std::min(written, quint64(basic.ChangeTime.QuadPart));
        status =
            windowsFileStatus(info.dwFileAttributes,
                              (quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow, written);
        if (status.kind == FileKind::Regular && GetFileType(m_handle) != FILE_TYPE_DISK)
            status.kind = FileKind::Other;
        return true;
#else
        struct stat found;
        if (fstat(m_fd, &found) != 0) {
            error = lastSystemError();
            return false;
        }
        status = fileStatusOf(found);
        return true;
#endif
    }

    // Reads up to `size` bytes: how many were read, 0 at the end, -1 with
    // `error` set when the read failed.
    qint64 read(char* data, qint64 size, int& error) const
    {
#ifdef Q_OS_WIN
        DWORD got = 0;
        if (!ReadFile(m_handle, data, DWORD(std::min<qint64>(size, 1 << 30)), &got, nullptr)) {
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

} // namespace

QString notRegularFileText(FileKind kind)
{
    if (kind == FileKind::Link)
        return symbolicLinkText();
    if (kind == FileKind::Folder)
        return folderText();
    return otherKindText();
}

#ifdef Q_OS_WIN
FileStatus windowsFileStatus(quint32 attributes, quint64 size, quint64 lastWriteTime)
{
    FileStatus status;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.kind = FileKind::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        status.kind = FileKind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        status.kind = FileKind::Other;
    else
        status.kind = FileKind::Regular;
    status.size = qint64(size);
    // 100-nanosecond steps since 1601 to nanoseconds since 1970.
    status.modified = (qint64(lastWriteTime) - 116444736000000000LL) * 100;
    return status;
}
#else
FileStatus fileStatusOf(const struct stat& status)
{
    const auto nanoseconds = [](const timespec& time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    FileStatus entry;
    if (S_ISLNK(status.st_mode))
        entry.kind = FileKind::Link;
    else if (S_ISDIR(status.st_mode))
        entry.kind = FileKind::Folder;
    else if (S_ISREG(status.st_mode))
        entry.kind = FileKind::Regular;
    entry.size = qint64(status.st_size);
    entry.modified = std::min(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim));
    return entry;
}
#endif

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

OutsideFile readOutsideFile(const QString& path, qint64 maxBytes,
                            const std::function<QString(qint64 size)>& tooLarge)
{
    OutsideFile result;
    const FileHandle file(path);
    if (file.openError() != 0) {
        result.problem = file.isLink() ? symbolicLinkText() : systemReason(file.openError());
        return result;
    }
    FileStatus status;
    int error = 0;
    if (!file.status(status, error)) {
        result.problem = systemReason(error);
        return result;
    }
    if (status.kind != FileKind::Regular) {
        result.problem = notRegularFileText(status.kind);
        return result;
    }
    result.modified = QDateTime::fromMSecsSinceEpoch(status.modified / 1000000);
    if (status.size > maxBytes) {
        result.problem = tooLarge(status.size);
        return result;
    }
    std::optional<QByteArray> bytes =
        readToEndWithin(status.size, maxBytes,
                        [&](char* data, qint64 most) { return file.read(data, most, error); });
    if (!bytes)
        result.problem = systemReason(error);
    else if (bytes->size() > maxBytes)
        result.problem = tooLarge(bytes->size());
    else
        result.bytes = std::move(*bytes);
    return result;
}
