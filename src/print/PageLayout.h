#pragma once

#include <vector>

// The printed report's page, in points, as the workbook's page setup has it:
// the margins, the three heading rows repeated at the top of every page, and
// the footer "стр. N от M" near the bottom edge.

inline constexpr double PageTopMargin = 36;
inline constexpr double PageBottomMargin = 72;
inline constexpr double PageLeftMargin = 18;
inline constexpr double PageRightMargin = 18;
// From the paper's bottom edge to the footer's bottom.
inline constexpr double PageFooterMargin = 54;
inline constexpr double FooterPointSize = 10;

inline constexpr double TitleRowHeight = 26.25;
inline constexpr double GroupRowHeight = 19.75;
inline constexpr double ColumnHeadingRowHeight = 40.5;
inline constexpr double HeadingRowsHeight =
    TitleRowHeight + GroupRowHeight + ColumnHeadingRowHeight;

// A cell of the printed tables: the space between its border and its text,
// and its border's width.
inline constexpr double CellPaddingX = 2.5;
inline constexpr double CellPaddingY = 1.5;
inline constexpr double BorderWidth = 0.5;

// The data rows of one page: rows first .. first + count - 1.
struct PageRows {
    int first = 0;
    int count = 0;
    friend bool operator==(const PageRows&, const PageRows&) = default;
};

// Deals rows of the given heights out to pages whose body (below the heading
// rows) holds bodyHeight: each page takes rows while they fit. A page always
// takes at least one row, so a row taller than the body has a page of its own.
// No rows still make one page, the headings alone.
std::vector<PageRows> paginate(const std::vector<double>& rowHeights, double bodyHeight);

// The footer of page `page` (from 1) of `pages`.
inline constexpr const char16_t* FooterPattern = u"стр. %1 от %2";
