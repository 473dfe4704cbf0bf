/*
 * Ties a libzip handle to an object's lifetime: a handle still held at destruction is discarded,
 * and a successful commit gives it up. A failed opening leaves only its error code, from which the
 * message is made later.
 */
#include "common/ZipArchive.h"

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
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                        : nullptr;
    if (!zip) {
        openError = zip_error_code_zip(&error);
        // An opened archive takes over the source, so it is freed here only when opening failed.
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
