#include "browse/GridSort.h"

#include "browse/GridModel.h"
#include "common/Cp1251.h"
#include "common/TwoThreads.h"
#include "records/RecordSort.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace {

bool isDateColumn(int column)
{
    return column == GridModel::ReportedColumn || column == GridModel::ClearedColumn;
}

// Up to n characters of text from position start on (all when n < 0); what
// lies past the end is left out.
template <typename View> View part(View text, qsizetype start, qsizetype n = -1)
{
    if (start >= text.size())
        return {};
    const qsizetype available = text.size() - start;
    return text.sliced(start, n < 0 ? available : std::min(n, available));
}

// Passes what DateTimeSortKey gives for text to append, in pieces:
// characters 7 to 10 (year), 4 and 5 (month), 1 and 2 (day), then 11 on.
template <typename View, typename Append> void appendDateTimeKey(View text, Append&& append)
{
    View point;
    if constexpr (std::is_same_v<View, QStringView>)
        point = u".";
    else
        point = ".";
    append(part(text, 6, 4));
    append(point);
    append(part(text, 3, 2));
    append(point);
    append(part(text, 0, 2));
    append(part(text, 10));
}

// How much of each key line is written. Whole key lines are ordered by the
// time their first line break is reached: it follows the row's number, which
// no other row has, and no key or cell before it holds a line break. Two
// lines cut just after that break differ before either ends, in their
// collation weights as in their characters, and so compare as the whole
// lines do.
enum class KeyExtent { Whole, ThroughNumber };
// Room reserved for a cut key line: most descriptions fit, so the bytes are
// seldom moved; room never written costs nothing.
constexpr std::size_t TypicalCutLine = 256;

// Key lines of grid rows as Windows-1251 bytes, one after another: the cells
// are the records' bytes, so nothing is decoded.
class KeyLines final {
public:
    // The key lines of the given rows, in their order.
    KeyLines(const GridModel& grid, int column, std::span<const int> rows, KeyExtent extent)
    {
        m_ends.reserve(rows.size());
        if (extent == KeyExtent::ThroughNumber)
            m_bytes.reserve(rows.size() * TypicalCutLine);
        for (int r : rows) {
            appendLine(grid, r, column, extent);
            m_ends.push_back(m_bytes.size());
        }
    }

    void appendLinesTo(std::vector<QByteArrayView>& lines) const
    {
        std::size_t start = 0;
        for (std::size_t end : m_ends) {
            lines.emplace_back(m_bytes.data() + start, end - start);
            start = end;
        }
    }

    std::vector<QByteArrayView> lines() const
    {
        std::vector<QByteArrayView> views;
        views.reserve(m_ends.size());
        appendLinesTo(views);
        return views;
    }

private:
    void appendLine(const GridModel& grid, int r, int column, KeyExtent extent)
    {
        for (std::string& cell : m_cells)
            cell.clear();
        // A cut line needs only the sorted column, the reported time and the number.
        const auto needed = [column, extent](int c) {
            return extent == KeyExtent::Whole || c == column || c == GridModel::ReportedColumn ||
                   c == GridModel::NumberColumn;
        };
        grid.forEachCellPiece(r, [this, &needed](int c, QByteArrayView piece) {
            if (needed(c))
                m_cells[c].append(piece.data(), piece.size());
        });
        const auto append = [this](QByteArrayView bytes) {
            m_bytes.append(bytes.data(), bytes.size());
        };
        if (isDateColumn(column))
            appendDateTimeKey(cellBytes(column), append);
        else
            append(cellBytes(column));
        appendDateTimeKey(cellBytes(GridModel::ReportedColumn), append);
        m_bytes += SortJoiner.toLatin1();
        if (extent == KeyExtent::ThroughNumber) {
            m_bytes += m_cells[GridModel::NumberColumn];
            m_bytes += '\r';
            return;
        }
        for (const std::string& cell : m_cells) {
            m_bytes += cell;
            m_bytes += "\r\n";
        }
    }

    QByteArrayView cellBytes(int column) const
    {
        return QByteArrayView(m_cells[column].data(), m_cells[column].size());
    }

    std::string m_bytes;
    std::vector<std::size_t> m_ends;
    std::array<std::string, GridModel::ColumnCount> m_cells;
};

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

std::vector<int> rowsFrom(int first, int end)
{
    std::vector<int> rows(std::max(0, end - first));
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

// The first n rows ordered by their record indexes, which is the order the
// records lie in memory (read from the file one after another). A sorted
// grid lists its records in an order that jumps all over the year; reading
// them in that order costs a cache miss per record, which makes a sort that
// starts from another column's order twice as slow as one that starts from
// the year's.
std::vector<int> rowsInRecordOrder(const GridModel& grid, int n)
{
    // A counting sort: record indexes are 0 to the year's count, a blank
    // record index (none here, but cheap to allow) first.
    const auto bucketOf = [&grid](int row) {
        return std::max(0, grid.recordIndexAt(row).value_or(-1) + 1);
    };
    int buckets = 1;
    for (int r = 0; r < n; ++r)
        buckets = std::max(buckets, bucketOf(r) + 1);
    std::vector<int> starts(std::size_t(buckets) + 1, 0);
    for (int r = 0; r < n; ++r)
        ++starts[bucketOf(r) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> rows(n);
    for (int r = 0; r < n; ++r)
        rows[starts[bucketOf(r)]++] = r;
    return rows;
}

} // namespace

bool isSortColumn(int column)
{
    return column >= FirstSortColumn && column <= LastSortColumn;
}

QString DateTimeSortKey(const QString& text)
{
    QString key;
    key.reserve(text.size() + 2);
    appendDateTimeKey(QStringView(text), [&key](QStringView piece) { key += piece; });
    return key;
}

int sortRowCount(const GridModel& grid)
{
    // The number cell of a filled row always holds its number; every row
    // after the filled ones is blank.
    return grid.filledRows();
}

QString sortKeyLine(const GridModel& grid, int row, int column)
{
    const KeyLines line(grid, column, rowsFrom(row, row + 1), KeyExtent::Whole);
    return Cp1251::toText(line.lines().front());
}

QStringList sortKeyLines(const GridModel& grid, int column)
{
    QStringList texts;
    const KeyLines keyLines(grid, column, rowsFrom(0, sortRowCount(grid)), KeyExtent::Whole);
    for (QByteArrayView line : keyLines.lines())
        texts.append(Cp1251::toText(line));
    return texts;
}

QString rowTextOf(const QString& keyLine)
{
    // No joiner at all keeps the whole line (indexOf gives -1).
    return keyLine.mid(keyLine.indexOf(SortJoiner) + 1);
}

QStringList cellsOfRowText(const QString& rowText)
{
    QStringList cells;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < rowText.size()) {
        if (!isLineBreak(rowText[i])) {
            ++i;
            continue;
        }
        cells.append(rowText.mid(start, i - start));
        if (rowText[i] == u'\r' && i + 1 < rowText.size() && rowText[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    if (start < rowText.size())
        cells.append(rowText.mid(start));
    for (QString& cell : cells) {
        if (cell.isEmpty())
            cell = QStringLiteral(" ");
    }
    return cells;
}

std::vector<int> sortedRowOrder(const GridModel& grid, int column, const TextOrder& order)
{
    if (!isSortColumn(column))
        return {};
    // The key lines are written, and sorted, in the order of the records;
    // many rows are written on two threads, half each.
    const int n = sortRowCount(grid);
    const std::vector<int> rows = rowsInRecordOrder(grid, n);
    const std::span<const int> all(rows);
    const std::size_t half = n >= 20000 ? rows.size() / 2 : rows.size();
    std::optional<KeyLines> firstHalf;
    std::optional<KeyLines> secondHalf;
    const auto writeFirst = [&] {
        firstHalf.emplace(grid, column, all.first(half), KeyExtent::ThroughNumber);
    };
    if (half < rows.size())
        runOnTwoThreads(
            [&] { secondHalf.emplace(grid, column, all.subspan(half), KeyExtent::ThroughNumber); },
            writeFirst);
    else
        writeFirst();
    std::vector<QByteArrayView> lines;
    lines.reserve(n);
    firstHalf->appendLinesTo(lines);
    if (secondHalf)
        secondHalf->appendLinesTo(lines);
    std::vector<int> sorted = order.orderOfLines(lines);
    for (int& i : sorted)
        i = rows[i];
    return sorted;
}

void sortGrid(GridModel& grid, int column, const TextOrder& order)
{
    if (!isSortColumn(column))
        return;
    std::vector<int> rows = sortedRowOrder(grid, column, order);
    // Rows after the first one without a number take no part and stay where they are.
    for (int r = static_cast<int>(rows.size()); r < grid.filledRows(); ++r)
        rows.push_back(r);
    grid.reorderRows(rows);
}

std::optional<int> headingColumnAt(int x, int y, int rowZeroHeight, int rowsBelow,
                                   const HeadingEdges& edges)
{
    if (y < 0 || y > rowZeroHeight || rowsBelow < 2)
        return std::nullopt;
    if (x <= edges.left[FirstSortColumn] || x >= edges.rightOfColumn4)
        return std::nullopt;
    for (int c = FirstSortColumn; c <= LastSortColumn; ++c) {
        if (x >= edges.left[c] && x < edges.left[c + 1])
            return c;
    }
    return std::nullopt;
}
