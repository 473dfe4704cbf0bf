// Sorting the year node of a 100,000-fault year by each column heading.
// Run by hand: ./sort_bench [faults], under the locale to measure, e.g.
//   LC_ALL=C.UTF-8 ./sort_bench    LC_ALL=bg_BG.UTF-8 ./sort_bench
#include "browse/GridModel.h"
#include "browse/GridSort.h"
#include "browse/Period.h"
#include "records/RecordSort.h"
#include "utils/Cp1251.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <numeric>
#include <random>

namespace {

// Processor time of this process in ms: the machine is shared, so wall time
// says little about the sort itself.
class CpuTimer {
public:
    CpuTimer() { restart(); }
    double restart()
    {
        const double now = cpuMs();
        const double elapsed = now - m_start;
        m_start = now;
        return elapsed;
    }

private:
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    }
    double m_start = 0;
};

const QStringList Troubles = {QStringLiteral("Няма сигнал"),
                              QStringLiteral("Шум по линията"),
                              QStringLiteral("Прекъсване на връзката"),
                              QStringLiteral("НЯМА ЗУМЕР"),
                              QStringLiteral("Не работи ISDN"),
                              QStringLiteral("Пращене при разговор"),
                              QStringLiteral("Авария"),
                              QStringLiteral("Не се чува отсрещната страна"),
                              QStringLiteral("Не звъни"),
                              QStringLiteral("Грешно таксуване"),
                              QStringLiteral("Лоша връзка с интернет"),
                              QStringLiteral("повреда в кабел")};
const QStringList Places = {
    QStringLiteral("на абонат"),         QStringLiteral("в АТЦ Кестрава"),
    QStringLiteral("на линия"),          QStringLiteral("в МГ Велдорин"),
    QStringLiteral("на уличен автомат"), QStringLiteral("в блок 14, вх. Б")};
const QStringList Causes = {QStringLiteral("Подменена платка"),
                            QStringLiteral("Мокър кабел в шахта"),
                            QStringLiteral("Изгорял предпазител"),
                            QStringLiteral("Повреда в абонатния апарат"),
                            QStringLiteral("Няма повреда в централата"),
                            QStringLiteral("ПРЕКЪСНАТ КАБЕЛ"),
                            QStringLiteral("Разхлабена клема в разпределителя"),
                            QStringLiteral("Окислен контакт"),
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
        QString description =
            Troubles[pick(Troubles.size())] + u' ' + Places[pick(Places.size())] + u' ' + phone();
        if (pick(8) == 0) // typed on two lines: the break is stored as bytes 12 and 9
            description += QStringLiteral("\x0c\x09") + QStringLiteral("Повторно обаждане");
        const QString cause = open ? QString() : Causes[pick(Causes.size())];
        const QStringList fields = {reported.toString(QStringLiteral("dd.MM.yyyy")),
                                    time(),
                                    description,
                                    open ? QString()
                                         : cleared.toString(QStringLiteral("dd.MM.yyyy")),
                                    open ? QString() : time(),
                                    cause,
                                    Sides[pick(Sides.size())],
                                    QString()};
        return Cp1251::fromText(fields.join(u'^') + u'^').value_or(QByteArray());
    }

private:
    int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    QString time()
    {
        return QStringLiteral("%1:%2")
            .arg(pick(24), 2, 10, QLatin1Char('0'))
            .arg(pick(60), 2, 10, QLatin1Char('0'));
    }
    QString phone()
    {
        return QStringLiteral("%1-%2-%3")
            .arg(2 + pick(8))
            .arg(pick(100), 2, 10, QLatin1Char('0'))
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
