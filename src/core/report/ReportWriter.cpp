#include "report/ReportWriter.h"

#include "common/LibraryPath.h"
#include "report/ReportLook.h"
#include "report/SheetRowsXml.h"
#include "report/WorkbookRows.h"
#include "report/XlsxWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <utility>
#include <xlsxwriter.h>

QString reportFileName(const QString& chosen)
{
    if (QFileInfo(chosen).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen +
           (chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("xlsx") : QStringLiteral(".xlsx"));
}

namespace {

constexpr lxw_row_t FirstDataRow = 3; // row 4

// Builds the one worksheet of the report, block by block.
class ReportSheet final {
public:
    ReportSheet(XlsxWorkbook& book, lxw_worksheet* sheet, const ReportContent& content)
        : m_book(book), m_sheet(sheet), m_content(content),
          m_lastColumn(lxw_col_t(content.columnCount() - 1))
    {
    }

    ReportResult write()
    {
        const ReportContent& content = m_content;
        if (lxw_error e = writeTitle(content.heading))
            return libraryFailure(e, "title");
        if (lxw_error e = writeGroupHeadings())
            return libraryFailure(e, "group headings");
        if (lxw_error e = writeColumnHeadings())
            return libraryFailure(e, "column headings");
        if (lxw_error e = setColumnWidths())
            return libraryFailure(e, "column widths");
        if (lxw_error e = writeClosingRow(lxw_row_t(content.rows.size())))
            return libraryFailure(e, "closing row");
        if (lxw_error e = setUpPage())
            return libraryFailure(e, "page setup");
        setUpWindow();
        return ReportResult::success();
    }

    // Style index of the data cells, known once write() has used it.
    int dataStyle() const { return m_table->xf_index; }

private:
    lxw_error writeTitle(const QString& heading)
    {
        lxw_format* title = m_book.addFormat();
        setFont(title, 16, LXW_COLOR_BLACK, true);
        setTextCentred(title);
        if (lxw_error e = worksheet_set_row(m_sheet, 0, TitleRowHeight, nullptr))
            return e;
        return worksheet_merge_range(m_sheet, 0, 0, 0, m_lastColumn, cellText(heading).constData(),
                                     title);
    }

    lxw_format* groupFormat(lxw_color_t color)
    {
        lxw_format* group = m_book.addFormat();
        setFont(group, 12, color, true);
        format_set_pattern(group, LXW_PATTERN_SOLID);
        format_set_bg_color(group, Grey);
        format_set_border(group, LXW_BORDER_THIN);
        setTextCentred(group);
        return group;
    }

    lxw_error writeGroupHeadings()
    {
        const QStringList texts = reportGroupHeadings();
        if (lxw_error e = worksheet_set_row(m_sheet, 1, GroupRowHeight, nullptr))
            return e;
        if (lxw_error e = worksheet_merge_range(m_sheet, 1, 0, 1, 2, cellText(texts[0]).constData(),
                                                groupFormat(Red)))
            return e;
        if (lxw_error e = worksheet_write_string(m_sheet, 1, 3, cellText(texts[1]).constData(),
                                                 groupFormat(Yellow)))
            return e;
        if (lxw_error e = worksheet_merge_range(m_sheet, 1, 4, 1, 6, cellText(texts[2]).constData(),
                                                groupFormat(Green)))
            return e;
        if (!m_content.hasUnitColumn())
            return LXW_NO_ERROR;
        lxw_format* unit = groupFormat(LXW_COLOR_BLACK);
        format_set_text_wrap(unit);
        return worksheet_merge_range(m_sheet, 1, ReportColumnCount, 2, ReportColumnCount,
                                     cellText(unitColumnHeading()).constData(), unit);
    }

    // The column headings and the data cells share one look: 10 pt, wrapped,
    // centred text in thin borders.
    lxw_format* tableFormat()
    {
        if (!m_table) {
            m_table = m_book.addFormat();
            format_set_text_wrap(m_table);
            format_set_border(m_table, LXW_BORDER_THIN);
            setFont(m_table, 10, LXW_COLOR_BLACK, false);
            setTextCentred(m_table);
        }
        return m_table;
    }

    lxw_error writeColumnHeadings()
    {
        const QStringList texts = reportColumnHeadings();
        if (lxw_error e = worksheet_set_row(m_sheet, 2, HeadingRowHeight, nullptr))
            return e;
        for (lxw_col_t c = 0; c < ReportColumnCount; ++c)
            if (lxw_error e = worksheet_write_string(m_sheet, 2, c, cellText(texts[c]).constData(),
                                                     tableFormat()))
                return e;
        return LXW_NO_ERROR;
    }

    lxw_error setColumnWidths()
    {
        for (lxw_col_t c = 0; c < ReportColumnCount; ++c)
            if (lxw_error e = worksheet_set_column(m_sheet, c, c, ExcelColumnWidths[c], nullptr))
                return e;
        if (m_content.hasUnitColumn())
            return worksheet_set_column(m_sheet, ReportColumnCount, ReportColumnCount,
                                        UnitColumnWidth, nullptr);
        return LXW_NO_ERROR;
    }

    // Rows 4 to m + 3 hold the data and are put in later; row m + 4 stays
    // empty inside the borders.
    lxw_error writeClosingRow(lxw_row_t dataRowCount)
    {
        for (lxw_col_t c = 0; c <= m_lastColumn; ++c)
            if (lxw_error e =
                    worksheet_write_blank(m_sheet, FirstDataRow + dataRowCount, c, tableFormat()))
                return e;
        return LXW_NO_ERROR;
    }

    lxw_error setUpPage()
    {
        // One page wide, as many tall as the rows need. Excel measures the
        // columns narrower than the page and prints them as they are; other
        // programs measure them wider and would put the last column on pages
        // of its own.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        if (lxw_error e = worksheet_repeat_rows(m_sheet, 0, 2))
            return e;
        return setUpReportPage(m_sheet);
    }

    // Rows 1 to 3 stay in view when scrolling; the sheet opens at 75 % on A1.
    void setUpWindow()
    {
        worksheet_freeze_panes(m_sheet, FirstDataRow, 0);
        worksheet_set_zoom(m_sheet, Zoom);
        worksheet_set_selection(m_sheet, 0, 0, 0, 0);
    }

    XlsxWorkbook& m_book;
    lxw_worksheet* m_sheet;
    const ReportContent& m_content;
    lxw_col_t m_lastColumn; // G, or H with the unit column
    lxw_format* m_table = nullptr;
};

// The library writes the workbook with the heading rows and the closing row;
// the data rows are then put into its worksheet.
ReportResult writeWorkbook(const QByteArray& path, const ReportContent& content,
                           const ReportProgress& onDataRow)
{
    if (content.hasUnitColumn() && content.units.size() != content.rows.size())
        return ReportResult::failure(QStringLiteral("%1 units for %2 data rows")
                                         .arg(content.units.size())
                                         .arg(content.rows.size()));
    XlsxWorkbook book(path, XlsxWorkbook::Rows::InOrder);
    if (!book.isValid())
        return ReportResult::failure(QStringLiteral("the workbook could not be created"));
    lxw_worksheet* sheet = book.addWorksheet();
    if (!sheet)
        return ReportResult::failure(QStringLiteral("the worksheet could not be added"));
    ReportSheet frame(book, sheet, content);
    const ReportResult written = frame.write();
    if (!written.ok())
        return written;
    const int dataStyle = frame.dataStyle();
    if (const ReportResult closed = book.close(); !closed.ok())
        return closed;
    return putDataRows(path, content, dataStyle, onDataRow);
}

std::filesystem::path nativePath(const QString& name)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

// Permissions for the new report: those of the file it replaces, else the usual ones.
QFileDevice::Permissions reportPermissions(const QFileInfo& target)
{
    if (target.exists())
        return target.permissions();
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

// A new empty file under a hidden name beside the target, short enough for
// any file system: its path, or empty with `problem` set. The QTemporaryFile
// is gone when this returns: it holds its handle until it is destroyed,
// close() or not, and on Windows the library could not write the file nor a
// rename move it while the handle is open.
QString makeTemporaryBeside(const QFileInfo& target, QString& problem)
{
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") +
                             target.fileName().left(64) + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        problem = temporary.errorString();
        return {};
    }
    temporary.setPermissions(reportPermissions(target));
    temporary.setAutoRemove(false);
    return temporary.fileName();
}

// Removes the file when it goes out of scope, unless it was kept.
class FileUnlessKept final {
public:
    explicit FileUnlessKept(QString path) : m_path(std::move(path)) {}
    ~FileUnlessKept()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    FileUnlessKept(const FileUnlessKept&) = delete;
    FileUnlessKept& operator=(const FileUnlessKept&) = delete;
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

ReportResult writeFileAtomically(const QString& fileName, const WorkbookWrite& write)
{
    const QFileInfo target(fileName);
    QString problem;
    const QString temporary = makeTemporaryBeside(target, problem);
    if (temporary.isEmpty())
        return ReportResult::failure(
            QStringLiteral("no file can be made in %1: %2").arg(target.absolutePath(), problem));
    FileUnlessKept unlessRenamed(temporary);

    const ReportResult written = write(libraryPath(temporary));
    if (!written.ok())
        return written;

    // Replaces the target (MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows).
    std::error_code error;
    std::filesystem::rename(nativePath(temporary), nativePath(target.absoluteFilePath()), error);
    if (error)
        return ReportResult::failure(QStringLiteral("%1 could not take the report's place: %2")
                                         .arg(fileName, QString::fromLocal8Bit(error.message())));
    unlessRenamed.keep();
    return ReportResult::success();
}

ReportResult writeReportFile(const QString& fileName, const ReportContent& content,
                             const ReportProgress& onDataRow)
{
    return writeFileAtomically(fileName, [&content, &onDataRow](const QByteArray& path) {
        return writeWorkbook(path, content, onDataRow);
    });
}
