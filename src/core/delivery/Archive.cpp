#include "delivery/Archive.h"

#include "common/LibraryPath.h"
#include "common/ZipArchive.h"
#include "records/YearFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

ArchiveResult failure(const QString& archivePath, const QString& reason)
{
    ArchiveResult result;
    result.fail(QStringLiteral("Архивът %1 не може да бъде записан: %2").arg(archivePath, reason));
    return result;
}

// libzip writes an archive into a temporary file beside it, named as the
// archive followed by "." and six letters or digits (on Windows, eight
// hexadecimal digits), and renames that over the archive at the end. A run
// killed meanwhile leaves the temporary file behind; only such files of this
// very archive are removed.
QString temporaryEnding()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\\.[0-9a-f]{8}");
#else
    return QStringLiteral("\\.[A-Za-z0-9]{6}");
#endif
}

void removeLeftoverTemporaries(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(archive.fileName()) + temporaryEnding()));
    const QFileInfoList entries =
        archive.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (leftover.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
}

} // namespace

ArchiveResult writeDataArchive(const QString& archivePath, const QString& dataFile)
{
    const QFileInfo data(dataFile);
    if (!data.isFile())
        return failure(archivePath, QStringLiteral("няма файл %1").arg(dataFile));
    removeLeftoverTemporaries(archivePath);
    ZipArchive zip(libraryPath(archivePath), ZipArchive::Open::Replace);
    if (!zip.isOpen())
        return failure(archivePath, zip.error());
    if (!zip.addFile(libraryPath(dataFile), data.fileName(), 9) || !zip.commit())
        return failure(archivePath, zip.error());
    return {};
}

ArchiveResult writeLockedDataArchive(const QString& archivePath, const QString& dataFile)
{
    YearFileLock lock(dataFile);
    if (!lock.take()) {
        ArchiveResult refused;
        refused.fail(lock.refusal(QStringLiteral("архивиран")));
        return refused;
    }
    ArchiveResult written = writeDataArchive(archivePath, dataFile);
    if (written.ok())
        written.written = fileStateOf(archivePath);
    return written;
}

void removeDeliveredArchive(const QString& archivePath, const QString& dataFile,
                            const FileState& written)
{
    YearFileLock lock(dataFile);
    // Never waited for: a save under way makes the archive again anyway.
    if (lock.take(std::chrono::milliseconds(0)) && fileStateOf(archivePath) == written)
        QFile::remove(archivePath);
}

qint32 FileSizeOf(const QString& name)
{
    const QFileInfo info(QDir::current().absoluteFilePath(name));
    if (!info.exists())
        return -1;
    return static_cast<qint32>(info.size());
}
