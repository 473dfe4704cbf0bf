#pragma once

#include "report/ReportTable.h"

#include <QByteArray>
#include <xlsxwriter.h>

// A failed step of libxlsxwriter, with the library's words for why.
ReportResult libraryFailure(lxw_error error, const char* step);

// One workbook of libxlsxwriter. The file is written by close(); a workbook
// that is never closed is freed without writing anything.
class XlsxWorkbook final {
public:
    enum class Rows {
        InOrder, // each row written once, in order, and let go of: little memory however many
        AnyOrder,
    };

    XlsxWorkbook(const QByteArray& path, Rows rows);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    bool isValid() const { return m_book != nullptr; }
    lxw_worksheet* addWorksheet() { return workbook_add_worksheet(m_book, nullptr); }
    lxw_format* addFormat() { return workbook_add_format(m_book); }
    lxw_chart* addChart(uint8_t type) { return workbook_add_chart(m_book, type); }

    ReportResult close();

private:
    lxw_workbook* m_book;
};
