#include "common/RegularFile.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#ifdef Q_OS_WIN
#include <QDateTime>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
FileState stateOfStatus(const struct stat& status)
{
    FileState state;
    state.exists = true;
    state.size = status.st_size;
    state.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    state.device = quint64(status.st_dev);
    state.inode = quint64(status.st_ino);
    return state;
}
#else
FileState stateOfInfo(const QFileInfo& info)
{
    FileState state;
    state.exists = info.exists();
    if (state.exists) {
        state.size = info.size();
        state.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    }
    return state;
}
#endif

} // namespace

FileState fileStateOf(const QString& path)
{
#ifndef Q_OS_WIN
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stateOfStatus(status);
#else
    return stateOfInfo(QFileInfo(path));
#endif
}

FileState stateOfOpenFile(const QFileDevice& file)
{
#ifndef Q_OS_WIN
    struct stat status;
    if (!file.isOpen() || fstat(file.handle(), &status) != 0)
        return {};
    return stateOfStatus(status);
#else
    Q_UNUSED(file);
    return {};
#endif
}

bool syncToDisk(QFileDevice& file)
{
    if (!file.flush())
        return false;
#ifndef Q_OS_WIN
    return fsync(file.handle()) == 0;
#else
    return true; // the replacing rename flushes the file first
#endif
}

RegularFileReader::RegularFileReader(const QString& path) : m_file(path)
{
#ifndef Q_OS_WIN
    // Opened without waiting (a named pipe would wait for a writer), then
    // looked at: what is open is what is read, whatever the name holds later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        m_problem = fileReasonOfErrno(openError);
        m_systemText = QString::fromLocal8Bit(std::strerror(openError));
        return;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        m_problem = FileReason::NotRegularFile;
        return;
    }
    // A regular file reads the same with or without the flag; taken off all
    // the same, so that nothing depends on it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_opened = stateOfStatus(status);
    if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_problem = fileReasonOfSystemText(m_file.errorString());
        m_systemText = m_file.errorString();
    }
#else
    if (const std::optional<FileReason> problem = problemBeforeReading(path)) {
        m_problem = problem;
        return;
    }
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_problem = fileReasonOfSystemText(m_file.errorString());
        m_systemText = m_file.errorString();
        return;
    }
    m_opened = stateOfInfo(QFileInfo(path));
#endif
}

QString RegularFileReader::problemText() const
{
    return m_problem ? fileReasonText(*m_problem, m_systemText) : QString();
}

FileState RegularFileReader::now() const
{
#ifndef Q_OS_WIN
    return stateOfOpenFile(m_file);
#else
    return stateOfInfo(QFileInfo(m_file.fileName()));
#endif
}

qint64 RegularFileReader::read(char* data, qint64 maxSize)
{
    return m_file.read(data, maxSize);
}

SmallFileRead readSmallRegularFile(const QString& path, qint64 maxBytes)
{
    SmallFileRead result;
    RegularFileReader file(path);
    if (file.problem() == FileReason::Missing) {
        result.outcome = ReadOutcome::Missing;
        return result;
    }
    if (file.problem()) {
        result.reason = file.problemText();
        return result;
    }
    const auto tooLarge = [&](qint64 size) {
        result.tooLarge = true;
        result.size = size;
        return result;
    };
    if (file.opened().size > maxBytes)
        return tooLarge(file.opened().size);
    std::optional<QByteArray> bytes =
        readToEndWithin(file.opened().size, maxBytes,
                        [&](char* data, qint64 most) { return file.read(data, most); });
    if (!bytes) {
        result.reason = file.errorText();
        return result;
    }
    if (bytes->size() > maxBytes)
        return tooLarge(std::max(qint64(bytes->size()), file.now().size));
    result.outcome = ReadOutcome::Read;
    result.bytes = std::move(*bytes);
    return result;
}

std::optional<QByteArray> readToEndWithin(qint64 size, qint64 maxBytes,
                                          const std::function<qint64(char*, qint64)>& read)
{
    // One byte more than its size, to see it grow while it is read.
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled <= maxBytes) {
        if (filled == bytes.size())
            bytes.resize(qsizetype(std::min(maxBytes + 1, qint64(bytes.size()) * 2)));
        const qint64 count = read(bytes.data() + filled, bytes.size() - filled);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        filled += count;
    }
    bytes.resize(qsizetype(filled));
    return bytes;
}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 MiB = qint64(1) << 20;
    if (bytes < MiB)
        return bytes == 1 ? QStringLiteral("1 байт") : QStringLiteral("%1 байта").arg(bytes);
    if (bytes % MiB == 0)
        return QStringLiteral("%1 МБ").arg(bytes / MiB);
    return QStringLiteral("%1 МБ").arg(
        QLocale(QLocale::Bulgarian).toString(double(bytes) / MiB, 'f', 1));
}
