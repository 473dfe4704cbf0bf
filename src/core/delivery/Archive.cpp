#include "delivery/Archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

namespace {

// One archive being written through libzip. Nothing reaches the disk until
// commit(); libzip then writes a temporary file beside the archive and renames
// it over the archive. Without a commit the destructor discards everything.
class ZipWriter final {
public:
    explicit ZipWriter(const QString& path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            m_error = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
        }
    }
    ~ZipWriter()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString error() const { return m_error; }

    // Adds the file, read from the disk only while committing, under the entry name.
    bool addFile(const QString& path, const QString& entryName)
    {
        zip_source_t* source = zip_source_file(m_zip, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            return takeError();
        const zip_int64_t index =
            zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return takeError();
        }
        if (zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) <
            0)
            return takeError();
        return true;
    }

    bool commit()
    {
        if (zip_close(m_zip) < 0)
            return takeError();
        m_zip = nullptr;
        return true;
    }

private:
    bool takeError()
    {
        m_error = QString::fromLocal8Bit(zip_strerror(m_zip));
        return false;
    }

    zip_t* m_zip = nullptr;
    QString m_error;
};

ArchiveResult failure(const QString& archivePath, const QString& reason)
{
    return {false,
            QStringLiteral("Архивът %1 не може да бъде записан: %2").arg(archivePath, reason)};
}

// libzip writes an archive into a temporary file beside it, named as the
// archive followed by "." and six letters or digits, and renames that over the
// archive at the end. A run killed meanwhile leaves the temporary file behind;
// only such files of this very archive are removed.
void removeLeftoverTemporaries(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(archive.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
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
    ZipWriter zip(archivePath);
    if (!zip.isOpen())
        return failure(archivePath, zip.error());
    if (!zip.addFile(dataFile, data.fileName()) || !zip.commit())
        return failure(archivePath, zip.error());
    return {};
}

qint32 FileSizeOf(const QString& name)
{
    const QFileInfo info(QDir::current().absoluteFilePath(name));
    if (!info.exists())
        return -1;
    return static_cast<qint32>(info.size());
}
