// Sorting the year node of a 100,000-fault year by each column heading.
// Run by hand: ./sort_bench [faults], under the locale to measure, e.g.
//   LC_ALL=C.UTF-8 ./sort_bench    LC_ALL=bg_BG.UTF-8 ./sort_bench
#include "browse/GridSort.h"
#include "records/RecordSort.h"
#include "sort_faults.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <numeric>

using namespace sortbench;

namespace {

// The other way to order under collation tables: each line's full sort key
// made once, then the keys compared.
std::vector<int> orderBySortKeys(const QStringList& lines)
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const QString& line : lines)
        keys.push_back(collator.sortKey(line));
    std::vector<int> rows(lines.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return rows;
}

std::vector<int> orderByCompare(const QStringList& lines, const TextOrder& order)
{
    std::vector<int> rows(lines.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return order.compare(lines[a], lines[b]) < 0; });
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int faults = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    FaultGenerator generator(2024);
    RecordList records;
    records.reserve(faults);
    for (int i = 0; i < faults; ++i)
        records.append(generator.record());
    GridModel grid(&records);
    const TextOrder order;
    out << "faults: " << faults << ", locale: " << QLocale::system().name() << "\n";
    out << "processor time in ms\n";
    out << "column  whole sort  key lines  ordering  by compare()  by QCollator keys  same order\n";

    for (int column = FirstSortColumn; column <= LastSortColumn; ++column) {
        loadYear(grid, records);
        CpuTimer timer;
        sortGrid(grid, column, TextOrder());
        const double whole = timer.restart();

        loadYear(grid, records);
        timer.restart();
        const QStringList lines = sortKeyLines(grid, column);
        const double building = timer.restart();
        const std::vector<int> byKeys = order.orderOf(lines);
        const double ordering = timer.restart();
        const std::vector<int> byCompare = orderByCompare(lines, order);
        const double comparing = timer.restart();
        const std::vector<int> byCollatorKeys = orderBySortKeys(lines);
        const double collatorKeys = timer.restart();
        const bool same = byKeys == byCompare && (QLocale::system().language() == QLocale::C ||
                                                  byCollatorKeys == byCompare);

        out << qSetFieldWidth(6) << column << qSetFieldWidth(12) << qRound(whole)
            << qSetFieldWidth(11) << qRound(building) << qSetFieldWidth(10) << qRound(ordering)
            << qSetFieldWidth(14) << qRound(comparing) << qSetFieldWidth(19) << qRound(collatorKeys)
            << qSetFieldWidth(12) << (same ? "yes" : "NO") << qSetFieldWidth(0) << "\n";
        out.flush();
    }
    return 0;
}
