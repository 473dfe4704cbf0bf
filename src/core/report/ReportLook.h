#pragma once
// The look the workbooks share: the fonts, colours, borders and page of the
// fault report, which the statistics workbook takes over.
#include "report/SheetRowsXml.h"

#include <QByteArray>
#include <QString>
#include <xlsxwriter.h>

// Text of the cells: the font of the whole table and the text number format.
inline constexpr const char* ReportFontName = "Times New Roman CYR";
inline constexpr const char* TextFormat = "@";
// Colours as 0xRRGGBB.
inline constexpr lxw_color_t Red = 0xFF0000;
inline constexpr lxw_color_t Yellow = 0xFFFF00;
inline constexpr lxw_color_t Green = 0x008000;
inline constexpr lxw_color_t Grey = 0xC0C0C0; // grey 15 of the standard palette

// Heights of the heading rows, in points.
inline constexpr double TitleRowHeight = 26.25;
inline constexpr double GroupRowHeight = 19.75;
inline constexpr double HeadingRowHeight = 40.5;

// Page setup: margins in inches (from 18, 72 and 36 points).
inline constexpr double SideMargin = 0.25;
inline constexpr double TopMargin = 0.5;
inline constexpr double BottomMargin = 1.0;
inline constexpr double HeaderMargin = 0.25;
inline constexpr double FooterMargin = 0.75;
inline constexpr uint8_t PaperA4 = 9;
inline constexpr uint16_t Zoom = 75;
inline const QByteArray Footer =
    QStringLiteral("&C&\"Times New Roman CYR\" стр. &P от &N").toUtf8();

inline void setFont(lxw_format* format, double size, lxw_color_t color, bool bold)
{
    format_set_font_name(format, ReportFontName);
    format_set_font_size(format, size);
    format_set_font_color(format, color);
    if (bold)
        format_set_bold(format);
}

inline void setCentred(lxw_format* format)
{
    format_set_align(format, LXW_ALIGN_CENTER);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
}

inline void setTextCentred(lxw_format* format)
{
    format_set_num_format(format, TextFormat);
    setCentred(format);
}

// The cell text as the library takes it (UTF-8); the library writes a control
// character as the file format's _xHHHH_ escape. It takes a text up to its
// first NUL, so a NUL is given as that escape already.
inline QByteArray cellText(const QString& text)
{
    QByteArray utf8 = underscoresEscaped(text).toUtf8();
    if (utf8.contains('\0'))
        utf8.replace(QByteArrayView("\0", 1), QByteArrayView("_x0000_"));
    return utf8;
}

// The report's page: A4 landscape, its margins, the page footer, no grid
// lines printed, centred across the page.
inline lxw_error setUpReportPage(lxw_worksheet* sheet)
{
    worksheet_set_paper(sheet, PaperA4);
    worksheet_set_landscape(sheet);
    worksheet_set_margins(sheet, SideMargin, SideMargin, TopMargin, BottomMargin);
    lxw_header_footer_options header = {};
    header.margin = HeaderMargin;
    if (lxw_error e = worksheet_set_header_opt(sheet, "", &header))
        return e;
    worksheet_gridlines(sheet, LXW_SHOW_SCREEN_GRIDLINES);
    worksheet_center_horizontally(sheet);
    lxw_header_footer_options footer = {};
    footer.margin = FooterMargin;
    return worksheet_set_footer_opt(sheet, Footer.constData(), &footer);
}
