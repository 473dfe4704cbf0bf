#include "common/ZipArchive.h"

ZipArchive::ZipArchive(const QByteArray& path, Open how)
    : m_zip(zip_open(path.constData(), how == Open::Replace ? ZIP_CREATE | ZIP_TRUNCATE : 0,
                     &m_openError))
{
}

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
    if (zip_close(m_zip) != 0)
        return false;
    m_zip = nullptr;
    return true;
}
