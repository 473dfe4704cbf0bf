#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <zip.h>

// A zip archive open through libzip. Open for changes, nothing reaches the
// disk until commit(); libzip then writes a temporary file beside the archive
// and renames it over the archive. Without a commit the destructor discards
// every change, and the file stays as it was. Open from bytes in memory, it
// is read only and never touches the disk.
class ZipArchive final {
public:
    enum class Open {
        Existing, // an archive that must be there already
        Replace,  // a new, empty archive, whatever the file holds now
    };

    // The path as libraryPath() gives it.
    ZipArchive(const QByteArray& path, Open how);
    // Reads an archive held in `bytes`, which must outlive this object. The
    // archive's directory is checked against its entries' own headers.
    explicit ZipArchive(QByteArrayView bytes);
    ~ZipArchive();
    Q_DISABLE_COPY_MOVE(ZipArchive)

    bool isOpen() const { return m_zip != nullptr; }
    // For libzip's own calls on the open archive.
    zip_t* get() const { return m_zip; }
    // libzip's words for why the archive could not be opened, or for the last
    // call on it that failed.
    QString error() const;
    bool commit();

private:
    int m_openError = ZIP_ER_OK; // set by zip_open, so declared before m_zip
    zip_t* m_zip = nullptr;
};
