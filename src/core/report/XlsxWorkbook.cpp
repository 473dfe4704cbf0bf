#include "report/XlsxWorkbook.h"

#include <QString>

ReportResult libraryFailure(lxw_error error, const char* step)
{
    return ReportResult::failure(
        QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(lxw_strerror(error))));
}

namespace {

// Rows in order keep their texts inline, as the data rows put in later do:
// such a workbook needs no table of shared strings.
lxw_workbook* newWorkbook(const QByteArray& path, XlsxWorkbook::Rows rows)
{
    lxw_workbook_options options = {};
    options.constant_memory = rows == XlsxWorkbook::Rows::InOrder ? LXW_TRUE : LXW_FALSE;
    return workbook_new_opt(path.constData(), &options);
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QByteArray& path, Rows rows) : m_book(newWorkbook(path, rows)) {}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

ReportResult XlsxWorkbook::close()
{
    const lxw_error error = workbook_close(m_book); // frees the workbook in any case
    m_book = nullptr;
    return error == LXW_NO_ERROR ? ReportResult::success()
                                 : libraryFailure(error, "writing the workbook");
}
