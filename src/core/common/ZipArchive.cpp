#include "common/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <ctime>

ZipArchive::ZipArchive(const QByteArray& path, Open how)
    : m_zip(zip_open(path.constData(), how == Open::Replace ? ZIP_CREATE | ZIP_TRUNCATE : 0,
                     &m_openError))
{
}

namespace {

zip_t* openReadOnly(QByteArrayView bytes, int& openError)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* zip =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!zip) {
        openError = zip_error_code_zip(&error);
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return zip;
}

} // namespace

ZipArchive::ZipArchive(QByteArrayView bytes) : m_zip(openReadOnly(bytes, m_openError)) {}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

QString ZipArchive::error() const
{
    if (m_zip)
        return QString::fromLocal8Bit(zip_strerror(m_zip));
    zip_error_t error;
    zip_error_init_with_code(&error, m_openError);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool ZipArchive::commit()
{
    // After a failed close the handle stays valid, so error() can still read the cause and the
    // destructor discards it.
    if (zip_close(m_zip) != 0)
        return false;
    m_zip = nullptr;
    return true;
}

ZipEntryReader::~ZipEntryReader()
{
    if (m_file)
        zip_fclose(m_file);
}

qint64 ZipEntryReader::read(char* to, qint64 most)
{
    return zip_fread(m_file, to, zip_uint64_t(most));
}

qint64 ZipArchive::entryCount() const
{
    return zip_get_num_entries(m_zip, 0);
}

std::optional<qint64> ZipArchive::indexOf(const char* name) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name, 0);
    if (index < 0)
        return std::nullopt;
    return index;
}

std::optional<ZipEntryInfo> ZipArchive::entryInfo(qint64 index) const
{
    const char* rawName = zip_get_name(m_zip, zip_uint64_t(index), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    constexpr zip_uint64_t Needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if (!rawName || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
        (stat.valid & Needed) != Needed)
        return std::nullopt;
    ZipEntryInfo info;
    info.name = QString::fromUtf8(rawName);
    info.size = stat.size;
    info.compressedSize = stat.comp_size;
    info.method = stat.comp_method == ZIP_CM_STORE     ? ZipEntryInfo::Method::Stored
                  : stat.comp_method == ZIP_CM_DEFLATE ? ZipEntryInfo::Method::Deflated
                                                       : ZipEntryInfo::Method::Other;
    info.methodSupported = zip_compression_method_supported(stat.comp_method, 0) != 0;
    info.encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    return info;
}

std::unique_ptr<ZipEntryReader> ZipArchive::openEntry(qint64 index) const
{
    return std::unique_ptr<ZipEntryReader>(
        new ZipEntryReader(zip_fopen_index(m_zip, zip_uint64_t(index), 0)));
}

bool ZipArchive::readEntry(qint64 index, QByteArray& bytes) const
{
    zip_stat_t stat;
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    const std::unique_ptr<ZipEntryReader> entry = openEntry(index);
    if (!entry->isOpen())
        return false;
    bytes.resize(qsizetype(stat.size));
    return entry->read(bytes.data(), qint64(stat.size)) == qint64(stat.size);
}

bool ZipArchive::addFile(const QByteArray& path, const QString& entryName, int level)
{
    zip_source_t* source = zip_source_file(m_zip, path.constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                    zip_uint32_t(level)) == 0;
}

// The compressed bytes as a source of libzip. It says that its data is
// already Deflate, so the archive takes the bytes as they are.
struct ZipArchive::DeflatedSource {
    explicit DeflatedSource(DeflatedEntry&& bytes) : entry(std::move(bytes))
    {
        zip_error_init(&error);
    }
    ~DeflatedSource() { zip_error_fini(&error); }
    Q_DISABLE_COPY_MOVE(DeflatedSource)

    static zip_int64_t call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<DeflatedSource*>(state)->answer(data, length, command);
    }

    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            piece = 0;
            offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                          ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
            stat->size = entry.size;
            stat->comp_size = entry.compressedSize;
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->encryption_method = ZIP_EM_NONE;
            stat->crc = entry.crc;
            stat->mtime = written;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t read(char* out, zip_uint64_t length)
    {
        zip_uint64_t done = 0;
        while (done < length && piece < entry.pieces.size()) {
            const QByteArray& bytes = entry.pieces[piece];
            const auto n =
                std::min<zip_uint64_t>(length - done, zip_uint64_t(bytes.size() - offset));
            std::memcpy(out + done, bytes.constData() + offset, n);
            done += n;
            offset += qsizetype(n);
            if (offset == bytes.size()) {
                ++piece;
                offset = 0;
            }
        }
        return zip_int64_t(done);
    }

    DeflatedEntry entry;
    size_t piece = 0;
    qsizetype offset = 0;
    time_t written = std::time(nullptr);
    zip_error_t error;
};

bool ZipArchive::replaceEntry(qint64 index, DeflatedEntry entry)
{
    auto state = std::make_unique<DeflatedSource>(std::move(entry));
    zip_source_t* source = zip_source_function(m_zip, DeflatedSource::call, state.get());
    if (!source)
        return false;
    m_sources.push_back(std::move(state));
    if (zip_file_replace(m_zip, zip_uint64_t(index), source, 0) != 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}
