#include "delivery/Archive.h"

#include "common/LibraryPath.h"
#include "common/ZipArchive.h"
#include "records/YearFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

namespace {

// Adds the file, read from the disk only while committing, under the entry
// name, to be compressed with Deflate at level 9.
bool addFile(ZipArchive& zip, const QString& path, const QString& entryName)
{
    zip_source_t* source = zip_source_file(zip.get(), libraryPath(path).constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(zip.get(), entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                    9) == 0;
}

ArchiveResult failure(const QString& archivePath, const QString& reason)
{
    ArchiveResult result;
    result.ok = false;
    result.error =
        QStringLiteral("Архивът %1 не може да бъде записан: %2").arg(archivePath, reason);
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
    if (!addFile(zip, dataFile, data.fileName()) || !zip.commit())
        return failure(archivePath, zip.error());
    return {};
}

ArchiveResult writeLockedDataArchive(const QString& archivePath, const QString& dataFile)
{
    YearFileLock lock(dataFile);
    if (!lock.take()) {
        ArchiveResult refused;
        refused.ok = false;
        refused.error = lock.refusal(QStringLiteral("архивиран"));
        return refused;
    }
    ArchiveResult written = writeDataArchive(archivePath, dataFile);
    if (written.ok)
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
