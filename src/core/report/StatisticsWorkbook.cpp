#include "report/StatisticsWorkbook.h"

#include "report/ReportLook.h"
#include "report/ReportWriter.h"
#include "report/XlsxWorkbook.h"
#include "stats/StatisticsTexts.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <xlsxwriter.h>

namespace {

constexpr lxw_row_t TitleRow = 0;
constexpr lxw_row_t GroupRow = 1;
constexpr lxw_row_t HeadingRow = 2;
constexpr lxw_row_t FirstFiguresRow = 3;
constexpr lxw_col_t LastColumn = 10;       // K
constexpr lxw_col_t ChartHoursColumn = 11; // L, for the chart
constexpr lxw_col_t CauseCountColumn = 7;  // H
constexpr lxw_col_t CauseMedianColumn = 8; // I
constexpr double LeastLabelColumnWidth = 14;
constexpr double MostLabelColumnWidth = 30;
constexpr double FigureColumnWidth = 11;
constexpr double ChartHeight = 300; // pixels
constexpr double ChartGap = 10;
// The library's charts are 480 x 288 pixels; a column of width w is
// w * 7 + 5 pixels wide.
constexpr double LibraryChartWidth = 480;
constexpr double LibraryChartHeight = 288;
double columnPixels(double width)
{
    return std::floor(width * 7 + 0.5) + 5;
}
const char* const DurationFormat = "[h]:mm";
const char* const ShareFormat = "0.0%";
const char* const CountFormat = "0";

// Fails the write at the first step of the library that fails.
#define STEP(call, what)                                                                           \
    if (lxw_error e = (call))                                                                      \
    return libraryFailure(e, what)

// Where the blocks of a table of n rows lie: the rows of figures from row 4,
// the total last; the note below them, then the causes and the charts.
struct SheetRows {
    // With 13 rows of figures the total is at 3 + 13 - 1 = 15, which is sheet row 16, the note at
    // 16, the title of the causes at 18, their heading at 19 and the first cause at 20. The charts
    // start one blank row after room for TopCauseCount causes, however many there are, so they do
    // not move with the causes.
    explicit SheetRows(size_t figureRows)
        : total(FirstFiguresRow + lxw_row_t(figureRows) - 1), note(total + 1),
          causesTitle(note + 2), causesHeading(causesTitle + 1), firstCause(causesHeading + 1),
          chart(firstCause + TopCauseCount + 1)
    {
    }
    // The members are initialized in the order of these declarations, and each is computed from
    // the one before it; reordering them would make an initializer read a row that is not set yet.
    lxw_row_t total;
    lxw_row_t note;
    lxw_row_t causesTitle;
    lxw_row_t causesHeading;
    lxw_row_t firstCause;
    lxw_row_t chart;
};

// Wide enough for the longest label, within bounds; the labels wrap beyond.
double labelColumnWidth(const std::vector<QString>& labels)
{
    // A longest label of 9 characters gives 11, raised to 14; one of 20 gives 22; one of 40 gives
    // 42, cut to 30. Without labels the result is the least width.
    qsizetype longest = 0;
    for (const QString& label : labels)
        longest = std::max(longest, label.size());
    return std::clamp(double(longest) + 2, LeastLabelColumnWidth, MostLabelColumnWidth);
}

class StatisticsSheet final {
public:
    StatisticsSheet(XlsxWorkbook& book, lxw_worksheet* sheet, const FiguresTable& table)
        : m_book(book), m_sheet(sheet), m_table(table), m_rows(table.rows.size())
    {
        m_title = format(16, true);
        format_set_num_format(m_title, TextFormat);
        m_group = format(12, true);
        format_set_pattern(m_group, LXW_PATTERN_SOLID);
        format_set_bg_color(m_group, Grey);
        format_set_border(m_group, LXW_BORDER_THIN);
        format_set_text_wrap(m_group);
        m_heading = tableFormat(false, TextFormat);
        format_set_text_wrap(m_heading);
        for (bool bold : {false, true}) {
            const int b = bold ? 1 : 0;
            m_text[b] = tableFormat(bold, TextFormat);
            m_count[b] = tableFormat(bold, CountFormat);
            m_duration[b] = tableFormat(bold, DurationFormat);
            m_share[b] = tableFormat(bold, ShareFormat);
        }
        m_hours = tableFormat(false, "0.0");
        m_label = tableFormat(false, TextFormat);
        format_set_align(m_label, LXW_ALIGN_LEFT);
        format_set_text_wrap(m_label);
        m_yearLabel = tableFormat(true, TextFormat);
        format_set_align(m_yearLabel, LXW_ALIGN_LEFT);
        format_set_text_wrap(m_yearLabel);
        m_note = format(10, false);
        format_set_align(m_note, LXW_ALIGN_LEFT);
        format_set_num_format(m_note, TextFormat);
        m_causesTitle = format(12, true);
        format_set_align(m_causesTitle, LXW_ALIGN_LEFT);
        format_set_num_format(m_causesTitle, TextFormat);
    }

    ReportResult write()
    {
        if (m_table.rows.empty() || m_table.labels.size() != m_table.rows.size())
            return ReportResult::failure(QStringLiteral("%1 labels for %2 rows of figures")
                                             .arg(m_table.labels.size())
                                             .arg(m_table.rows.size()));
        STEP(worksheet_set_row(m_sheet, TitleRow, TitleRowHeight, nullptr), "title row");
        STEP(worksheet_merge_range(m_sheet, TitleRow, 0, TitleRow, LastColumn,
                                   cellText(m_table.heading).constData(), m_title),
             "title");
        if (ReportResult r = writeHeadings(); !r.ok())
            return r;
        for (size_t r = 0; r < m_table.rows.size(); ++r) {
            const lxw_row_t row = FirstFiguresRow + lxw_row_t(r);
            if (ReportResult written =
                    writePeriod(row, m_table.labels[r], m_table.rows[r], row == m_rows.total);
                !written.ok())
                return written;
        }
        if (!m_table.leftOutNote.isEmpty())
            STEP(worksheet_merge_range(m_sheet, m_rows.note, 0, m_rows.note, LastColumn,
                                       cellText(m_table.leftOutNote).constData(), m_note),
                 "note");
        if (ReportResult r = writeCauses(); !r.ok())
            return r;
        if (ReportResult r = setColumns(); !r.ok())
            return r;
        if (ReportResult r = insertCharts(); !r.ok())
            return r;
        return setUpPage();
    }

private:
    lxw_format* format(double size, bool bold)
    {
        lxw_format* f = m_book.addFormat();
        setFont(f, size, LXW_COLOR_BLACK, bold);
        setCentred(f);
        return f;
    }

    lxw_format* tableFormat(bool bold, const char* numberFormat)
    {
        lxw_format* f = format(10, bold);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_num_format(f, numberFormat);
        return f;
    }

    ReportResult writeHeadings()
    {
        STEP(worksheet_set_row(m_sheet, GroupRow, GroupRowHeight, nullptr), "group row");
        STEP(worksheet_set_row(m_sheet, HeadingRow, HeadingRowHeight, nullptr), "heading row");
        struct Group {
            lxw_col_t first, last;
            const char16_t* text;
        };
        const Group groups[] = {{1, 3, u"Брой повреди"},
                                {4, 6, u"Време за отстраняване (ч:мм)"},
                                {7, 9, u"Отстранени в срок"}};
        for (const Group& g : groups)
            STEP(worksheet_merge_range(m_sheet, GroupRow, g.first, GroupRow, g.last,
                                       cellText(QString::fromUtf16(g.text)).constData(), m_group),
                 "group headings");
        STEP(worksheet_merge_range(m_sheet, GroupRow, 0, HeadingRow, 0,
                                   cellText(m_table.labelHeading).constData(), m_group),
             "label heading");
        STEP(worksheet_merge_range(
                 m_sheet, GroupRow, LastColumn, HeadingRow, LastColumn,
                 cellText(QStringLiteral("Най-дълго неотстранена (ч:мм)")).constData(), m_group),
             "age heading");
        const QStringList headings = {QStringLiteral("Съобщени"),
                                      QStringLiteral("Отстранени"),
                                      QStringLiteral("Неотстранени в края"),
                                      QStringLiteral("Медиана"),
                                      QStringLiteral("80 %"),
                                      QStringLiteral("95 %"),
                                      QStringLiteral("До 24 ч"),
                                      QStringLiteral("До 48 ч"),
                                      withinTermHeading(m_table.repairTermHours)};
        for (lxw_col_t c = 1; c < LastColumn; ++c)
            STEP(worksheet_write_string(m_sheet, HeadingRow, c,
                                        cellText(headings[c - 1]).constData(), m_heading),
                 "column headings");
        STEP(worksheet_write_string(m_sheet, HeadingRow, ChartHoursColumn,
                                    cellText(QStringLiteral("80 % (часове)")).constData(),
                                    m_heading),
             "chart column heading");
        return ReportResult::success();
    }

    // Written as text in the bordered text format, so the cell looks like its neighbours but does
    // not count as a number in a formula.
    lxw_error writeNoFigure(lxw_row_t row, lxw_col_t column, bool bold)
    {
        return worksheet_write_string(m_sheet, row, column, cellText(NoFigure).constData(),
                                      m_text[bold]);
    }

    // Only an absent count becomes the dash; a count of zero is a figure and is written as 0.
    lxw_error writeCount(lxw_row_t row, lxw_col_t column, std::optional<int> count, bool bold)
    {
        if (!count)
            return writeNoFigure(row, column, bold);
        return worksheet_write_number(m_sheet, row, column, *count, m_count[bold]);
    }

    // Spreadsheets keep time in days, so the minutes are divided by those of a day: 2160 minutes
    // become 1.5, which DurationFormat shows as 36:00.
    lxw_error writeDuration(lxw_row_t row, lxw_col_t column, std::optional<Minutes> time, bool bold)
    {
        if (!time)
            return writeNoFigure(row, column, bold);
        return worksheet_write_number(m_sheet, row, column, double(*time) / MinutesPerDay,
                                      m_duration[bold]);
    }

    // The figure comes as a percentage and is stored as a fraction, since the percent format
    // multiplies by 100 when it shows it: 87.5 is stored as 0.875 and reads 87.5%.
    lxw_error writeShare(lxw_row_t row, lxw_col_t column, std::optional<double> percent, bool bold)
    {
        if (!percent)
            return writeNoFigure(row, column, bold);
        return worksheet_write_number(m_sheet, row, column, *percent / 100.0, m_share[bold]);
    }

    ReportResult writePeriod(lxw_row_t row, const QString& label, const PeriodFigures& f, bool bold)
    {
        STEP(worksheet_write_string(m_sheet, row, 0, cellText(label).constData(),
                                    bold ? m_yearLabel : m_label),
             "period");
        STEP(writeCount(row, 1, f.reported, bold), "reported");
        STEP(writeCount(row, 2, f.cleared, bold), "cleared");
        STEP(writeCount(row, 3, f.openAtEnd, bold), "open at the end");
        STEP(writeDuration(row, 4, f.median, bold), "median");
        STEP(writeDuration(row, 5, f.percentile80, bold), "80th percentile");
        STEP(writeDuration(row, 6, f.percentile95, bold), "95th percentile");
        STEP(writeShare(row, 7, f.within24Hours, bold), "within 24 hours");
        STEP(writeShare(row, 8, f.within48Hours, bold), "within 48 hours");
        STEP(writeShare(row, 9, f.withinTerm, bold), "within the repair term");
        STEP(writeDuration(row, 10, f.longestOpen, bold), "longest open");
        // The chart's line: hours, or nothing, where the line has a gap.
        if (!bold && f.percentile80)
            STEP(worksheet_write_number(m_sheet, row, ChartHoursColumn,
                                        double(*f.percentile80) / 60.0, m_hours),
                 "chart hours");
        return ReportResult::success();
    }

    // Uses the columns of the table above: the text of a cause is merged over columns 0 to 6, with
    // its count in H and its median in I, so the widths from setColumns() serve both blocks.
    ReportResult writeCauses()
    {
        const lxw_row_t heading = m_rows.causesHeading;
        STEP(worksheet_merge_range(m_sheet, m_rows.causesTitle, 0, m_rows.causesTitle, LastColumn,
                                   cellText(topCausesTitle()).constData(), m_causesTitle),
             "causes title");
        STEP(worksheet_merge_range(m_sheet, heading, 0, heading, CauseCountColumn - 1,
                                   cellText(QStringLiteral("Причина")).constData(), m_heading),
             "causes headings");
        STEP(worksheet_write_string(m_sheet, heading, CauseCountColumn,
                                    cellText(QStringLiteral("Брой")).constData(), m_heading),
             "causes headings");
        STEP(worksheet_write_string(m_sheet, heading, CauseMedianColumn,
                                    cellText(QStringLiteral("Медиана (ч:мм)")).constData(),
                                    m_heading),
             "causes headings");
        const lxw_row_t first = m_rows.firstCause;
        // With no causes one row of dashes stands under the headings, so the block is not taken
        // for one left unfilled.
        if (m_table.causes.empty()) {
            STEP(worksheet_merge_range(m_sheet, first, 0, first, CauseCountColumn - 1,
                                       cellText(NoFigure).constData(), m_label),
                 "no cause");
            STEP(writeNoFigure(first, CauseCountColumn, false), "no cause");
            STEP(writeNoFigure(first, CauseMedianColumn, false), "no cause");
            return ReportResult::success();
        }
        // SheetRows keeps TopCauseCount rows free here, so the table should bring no more causes
        // than that; a longer list would run on towards the charts.
        lxw_row_t row = first;
        for (const CauseFigures& cause : m_table.causes) {
            STEP(worksheet_merge_range(m_sheet, row, 0, row, CauseCountColumn - 1,
                                       cellText(cause.text).constData(), m_label),
                 "cause");
            STEP(writeCount(row, CauseCountColumn, cause.count, false), "cause count");
            STEP(writeDuration(row, CauseMedianColumn, cause.median, false), "cause median");
            ++row;
        }
        return ReportResult::success();
    }

    ReportResult setColumns()
    {
        STEP(worksheet_set_column(m_sheet, 0, 0, labelColumnWidth(m_table.labels), nullptr),
             "column widths");
        STEP(worksheet_set_column(m_sheet, 1, LastColumn, FigureColumnWidth, nullptr),
             "column widths");
        STEP(worksheet_set_column(m_sheet, ChartHoursColumn, ChartHoursColumn, FigureColumnWidth,
                                  nullptr),
             "chart column");
        return ReportResult::success();
    }

    // A series of the rows above the total, labelled by them.
    void setSeries(lxw_chart_series* series, lxw_col_t column, const QString& name)
    {
        // The series refers to the cells by sheet name and does not copy their values, so the
        // charts follow when someone edits the figures in the workbook.
        const char* sheetName = m_sheet->name;
        // Stops one row above the total, whose sum would otherwise tower over the single periods
        // and flatten their columns.
        const lxw_row_t last = m_rows.total - 1;
        chart_series_set_categories(series, sheetName, FirstFiguresRow, 0, last, 0);
        chart_series_set_values(series, sheetName, FirstFiguresRow, column, last, column);
        // The bytes are stored before their pointer is handed over. When the list grows it moves
        // the QByteArray objects but not the characters they point to, so the pointers given out
        // earlier stay good.
        m_names.append(name.toUtf8());
        chart_series_set_name(series, m_names.last().constData());
    }

    lxw_chart_font* chartFont(double size, bool bold)
    {
        // Each font is allocated on its own, so the vector can grow without moving the fonts whose
        // addresses have already been handed out.
        auto font = std::make_unique<lxw_chart_font>();
        *font = {};
        font->name = m_fontName.data();
        font->size = size;
        font->bold = bold ? LXW_TRUE : LXW_FALSE;
        m_fonts.push_back(std::move(font));
        return m_fonts.back().get();
    }

    lxw_chart* newChart(uint8_t type, const QString& title)
    {
        lxw_chart* chart = m_book.addChart(type);
        if (!chart)
            return nullptr;
        m_names.append(title.toUtf8());
        chart_title_set_name(chart, m_names.last().constData());
        chart_title_set_name_font(chart, chartFont(12, true));
        chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
        chart_legend_set_font(chart, chartFont(9, false));
        chart_axis_set_num_font(chart->x_axis, chartFont(9, false));
        chart_axis_set_num_font(chart->y_axis, chartFont(9, false));
        return chart;
    }

    ReportResult insertCharts()
    {
        lxw_chart* counts = newChart(LXW_CHART_COLUMN, m_table.countsChartTitle);
        // Months follow one another, a line; units stand side by side, columns.
        const bool inTime = m_table.kind == FiguresTable::Kind::Months;
        lxw_chart* times = newChart(inTime ? LXW_CHART_LINE : LXW_CHART_COLUMN,
                                    QStringLiteral("Време за отстраняване на 80 % (часове)"));
        if (!counts || !times)
            return ReportResult::failure(QStringLiteral("the charts could not be added"));
        setSeries(chart_add_series(counts, nullptr, nullptr), 1, QStringLiteral("Съобщени"));
        setSeries(chart_add_series(counts, nullptr, nullptr), 2, QStringLiteral("Отстранени"));
        lxw_chart_series* hours = chart_add_series(times, nullptr, nullptr);
        setSeries(hours, ChartHoursColumn, QStringLiteral("80 % (часове)"));
        if (inTime) {
            chart_series_set_marker_type(hours, LXW_CHART_MARKER_CIRCLE);
            // A month without the figure is a gap in the line.
            chart_show_blanks_as(times, LXW_CHART_BLANKS_AS_GAP);
        }

        // Side by side within the printed columns, on a page of their own:
        // a page break above them, so that none is cut by the page's end or
        // runs past its right edge.
        const double printed = columnPixels(labelColumnWidth(m_table.labels)) +
                               LastColumn * columnPixels(FigureColumnWidth);
        const double width = std::floor((printed - ChartGap) / 2);
        lxw_chart_options left = {};
        left.x_scale = width / LibraryChartWidth;
        left.y_scale = ChartHeight / LibraryChartHeight;
        lxw_chart_options right = left;
        right.x_offset = int32_t(width + ChartGap);
        STEP(worksheet_insert_chart_opt(m_sheet, m_rows.chart, 0, counts, &left),
             "chart of counts");
        STEP(worksheet_insert_chart_opt(m_sheet, m_rows.chart, 0, times, &right), "chart of times");
        m_pageBreaks = {m_rows.chart, 0};
        STEP(worksheet_set_h_pagebreaks(m_sheet, m_pageBreaks.data()), "page break");
        return ReportResult::success();
    }

    ReportResult setUpPage()
    {
        STEP(worksheet_repeat_rows(m_sheet, TitleRow, HeadingRow), "print titles");
        // Reaches 16 rows below the top of the charts: 300 pixels take 15 rows at the default 20
        // pixels a row. Larger charts need a larger number here, or the print cuts them off.
        STEP(worksheet_print_area(m_sheet, 0, 0, m_rows.chart + 16, LastColumn), "print area");
        // One page wide and, with 0, as many pages high as the rows need; the rows repeated above
        // head each of them.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        STEP(setUpReportPage(m_sheet), "page setup");
        worksheet_set_zoom(m_sheet, Zoom);
        return ReportResult::success();
    }

    XlsxWorkbook& m_book;
    lxw_worksheet* m_sheet;
    const FiguresTable& m_table;
    const SheetRows m_rows;
    lxw_format* m_title;
    lxw_format* m_group;
    lxw_format* m_heading;
    lxw_format* m_text[2];
    lxw_format* m_count[2];
    lxw_format* m_duration[2];
    lxw_format* m_share[2];
    lxw_format* m_hours;
    lxw_format* m_label;
    lxw_format* m_yearLabel;
    lxw_format* m_note;
    lxw_format* m_causesTitle;
    // The library keeps pointers to these until the workbook is written.
    QList<QByteArray> m_names;
    QByteArray m_fontName = ReportFontName;
    std::vector<std::unique_ptr<lxw_chart_font>> m_fonts;
    std::array<lxw_row_t, 2> m_pageBreaks{};
};

#undef STEP

ReportResult writeWorkbook(const QByteArray& path, const FiguresTable& table)
{
    XlsxWorkbook book(path, XlsxWorkbook::Rows::AnyOrder);
    if (!book.isValid())
        return ReportResult::failure(QStringLiteral("the workbook could not be created"));
    lxw_worksheet* sheet = book.addWorksheet();
    if (!sheet)
        return ReportResult::failure(QStringLiteral("the worksheet could not be added"));
    StatisticsSheet content(book, sheet, table);
    if (const ReportResult written = content.write(); !written.ok())
        return written;
    return book.close();
}

} // namespace

ReportResult writeStatisticsFile(const QString& fileName, const YearStatistics& stats)
{
    return writeStatisticsFile(fileName, monthsTable(stats));
}

// The workbook goes to the path that writeFileAtomically() passes in, not to fileName, so nothing
// in writeWorkbook() may rely on the final name.
ReportResult writeStatisticsFile(const QString& fileName, const FiguresTable& table)
{
    return writeFileAtomically(
        fileName, [&table](const QByteArray& path) { return writeWorkbook(path, table); });
}
