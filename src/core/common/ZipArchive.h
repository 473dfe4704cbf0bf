#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include <zip.h>

// What an archive's directory says of one entry.
struct ZipEntryInfo {
    enum class Method { Stored, Deflated, Other };
    QString name; // as UTF-8
    quint64 size = 0;
    quint64 compressedSize = 0;
    Method method = Method::Other;
    bool methodSupported = false; // libzip can inflate it
    bool encrypted = false;
};

// An entry's bytes compressed elsewhere with Deflate, put in as they are.
struct DeflatedEntry {
    std::vector<QByteArray> pieces;
    quint32 crc = 0;
    quint64 size = 0;
    quint64 compressedSize = 0;
};

// An entry open for reading, piece by piece; closed with the object.
class ZipEntryReader final {
public:
    ~ZipEntryReader();
    Q_DISABLE_COPY_MOVE(ZipEntryReader)

    bool isOpen() const { return m_file != nullptr; }
    // The bytes read into `to`, 0 at the end, -1 when the entry is damaged.
    qint64 read(char* to, qint64 most);

private:
    friend class ZipArchive;
    explicit ZipEntryReader(zip_file_t* file) : m_file(file) {}
    zip_file_t* m_file;
};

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
    qint64 entryCount() const;
    // The index of the entry of that name, or nullopt.
    std::optional<qint64> indexOf(const char* name) const;
    // nullopt when the directory does not tell the entry's name, sizes and method.
    std::optional<ZipEntryInfo> entryInfo(qint64 index) const;
    std::unique_ptr<ZipEntryReader> openEntry(qint64 index) const;
    // The whole entry, false when it cannot be read to its declared size.
    bool readEntry(qint64 index, QByteArray& bytes) const;

    // Adds the file (a path as libraryPath() gives it), read from the disk
    // only while committing, under the entry name, compressed with Deflate at
    // the level.
    bool addFile(const QByteArray& path, const QString& entryName, int level);
    // Puts the compressed bytes in place of the entry's.
    bool replaceEntry(qint64 index, DeflatedEntry entry);
    // libzip's words for why the archive could not be opened, or for the last
    // call on it that failed.
    QString error() const;
    bool commit();

private:
    struct DeflatedSource;

    // Read by libzip up to the commit or the discard, so destroyed after both.
    std::vector<std::unique_ptr<DeflatedSource>> m_sources;
    int m_openError = ZIP_ER_OK; // set by zip_open, so declared before m_zip
    zip_t* m_zip = nullptr;
};
