// Sorting the year node of a 100,000-fault year by each column heading.
// Run by hand: ./sort_bench [faults], under the locale to measure, e.g.
//   LC_ALL=C.UTF-8 ./sort_bench    LC_ALL=bg_BG.UTF-8 ./sort_bench
#include "browse/GridModel.h"
#include "browse/GridSort.h"
#include "browse/Period.h"
#include "records/RecordSort.h"
#include "utils/Cp1251.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <numeric>
#include <random>

namespace {

const QStringList Troubles = {
    QStringLiteral("Няма сигнал"), QStringLiteral("Шум по линията"),
    QStringLiteral("Прекъсване на връзката"), QStringLiteral("НЯМА ЗУМЕР"),
    QStringLiteral("Не работи ISDN"), QStringLiteral("Пращене при разговор"),
    QStringLiteral("Авария"), QStringLiteral("Не се чува отсрещната страна"),
    QStringLiteral("Не звъни"), QStringLiteral("Грешно таксуване"),
    QStringLiteral("Лоша връзка с интернет"), QStringLiteral("повреда в кабел")};
const QStringList Places = {
    QStringLiteral("на абонат"), QStringLiteral("в АТЦ Кестрава"),
    QStringLiteral("на линия"), QStringLiteral("в МГ Велдорин"),
    QStringLiteral("на уличен автомат"), QStringLiteral("в блок 14, вх. Б")};
const QStringList Causes = {
    QStringLiteral("Подменена платка"), QStringLiteral("Мокър кабел в шахта"),
    QStringLiteral("Изгорял предпазител"), QStringLiteral("Повреда в абонатния апарат"),
    QStringLiteral("Няма повреда в централата"), QStringLiteral("ПРЕКЪСНАТ КАБЕЛ"),
    QStringLiteral("Разхлабена клема в разпределителя"), QStringLiteral("Окислен контакт"),
    QStringLiteral("Пренастроен порт")};
const QStringList Sides = {QStringLiteral("техник Петров, 2-33-41"),
                           QStringLiteral("АТЦ Кестрава, 88 12 34"),
                           QStringLiteral("дежурен Иванова")};

class FaultGenerator {
public:
    explicit FaultGenerator(int year) : m_year(year) {}

    QByteArray record()
    {
        const QDate reported = QDate(m_year, 1, 1).addDays(pick(365));
        const bool open = pick(20) == 0;
        const QDate cleared = reported.addDays(pick(3));
        QString description = Troubles[pick(Troubles.size())] + u' ' +
                              Places[pick(Places.size())] + u' ' + phone();
        if (pick(8) == 0) // typed on two lines: the break is stored as bytes 12 and 9
            description += QStringLiteral("\x0c\x09") + QStringLiteral("Повторно обаждане");
        const QString cause = open ? QString() : Causes[pick(Causes.size())];
        const QStringList fields = {
            reported.toString(QStringLiteral("dd.MM.yyyy")), time(), description,
            open ? QString() : cleared.toString(QStringLiteral("dd.MM.yyyy")),
            open ? QString() : time(), cause, Sides[pick(Sides.size())], QString()};
        return Cp1251::fromText(fields.join(u'^') + u'^').value_or(QByteArray());
    }

private:
    int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    QString time()
    {
        return QStringLiteral("%1:%2").arg(pick(24), 2, 10, QLatin1Char('0')).arg(pick(60), 2, 10,
                                                                                QLatin1Char('0'));
    }
    QString phone()
    {
        return QStringLiteral("%1-%2-%3").arg(2 + pick(8)).arg(pick(100), 2, 10, QLatin1Char('0'))
            .arg(pick(100), 2, 10, QLatin1Char('0'));
    }

    int m_year;
    std::mt19937 m_random{20240131};
};

void loadYear(GridModel& grid, const RecordList& records)
{
    grid.beginLoad();
    grid.ClearGrid();
    for (qsizetype i = 0; i < records.size(); ++i)
        grid.AddGridRow(static_cast<int>(i));
    grid.setRowCount(gridRowCountAfterLoad(grid.nextRow()));
    grid.endLoad();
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
    out << "column  whole sort  (key lines  ordering)  compare()-only ordering  same order\n";

    for (int column = FirstSortColumn; column <= LastSortColumn; ++column) {
        loadYear(grid, records);
        QElapsedTimer timer;
        timer.start();
        sortGrid(grid, column, TextOrder());
        const qint64 whole = timer.elapsed();

        loadYear(grid, records);
        timer.restart();
        const QStringList lines = sortKeyLines(grid, column);
        const qint64 building = timer.restart();
        const std::vector<int> byKeys = order.orderOf(lines);
        const qint64 ordering = timer.restart();
        const std::vector<int> byCompare = orderByCompare(lines, order);
        const qint64 comparing = timer.elapsed();

        out << column << "       " << whole << " ms       (" << building << " ms     " << ordering
            << " ms)     " << comparing << " ms                   "
            << (byKeys == byCompare ? "yes" : "NO") << "\n";
        out.flush();
    }
    return 0;
}
