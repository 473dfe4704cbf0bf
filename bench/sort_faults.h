/*
 * Makes fault lines in the year file's encoding, lays a list of them out in a grid and measures
 * processor time between two points. FaultGenerator draws every field from one random sequence
 * with a fixed seed, so in one build the same year and number of calls give the same lines in each
 * run. loadYear hands the grid the positions of the records and not their texts, so a row number
 * means something only beside the list it was loaded from. CpuTimer stands apart from both and
 * keeps just its last reading.
 */
#pragma once
// Shared by the sort benchmarks: a year of realistic faults, the grid loaded
// with all of them, and a processor-time clock.
#include "browse/GridModel.h"
#include "browse/Period.h"
#include "records/RecordCodec.h"
#include "utils/Cp1251.h"

#include <QDate>
#include <QStringList>
#include <ctime>
#include <random>

namespace sortbench {

// Processor time of this process in ms: the machine is shared, so wall time
// says little about the sort itself.
class CpuTimer {
public:
    // The first reading only sets the start: processor time spent before the timer was made is
    // dropped with the unused result.
    CpuTimer() { restart(); }
    // Gives the milliseconds since the last reading and starts the next interval from the same
    // reading, so no time is lost between two intervals.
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
        // 1 s and 250,000,000 ns give 1250 ms. The clock adds up all threads of the process and
        // stands still while they sleep.
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    }
    double m_start = 0;
};

// Texts in these lists must not hold '^', which closes a field, and must have a code page 1251
// form for record() to encode them.
inline const QStringList Troubles = {QStringLiteral("Няма сигнал"),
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
inline const QStringList Places = {
    QStringLiteral("на абонат"),         QStringLiteral("в АТЦ Кестрава"),
    QStringLiteral("на линия"),          QStringLiteral("в МГ Велдорин"),
    QStringLiteral("на уличен автомат"), QStringLiteral("в блок 14, вх. Б")};
inline const QStringList Causes = {QStringLiteral("Подменена платка"),
                                   QStringLiteral("Мокър кабел в шахта"),
                                   QStringLiteral("Изгорял предпазител"),
                                   QStringLiteral("Повреда в абонатния апарат"),
                                   QStringLiteral("Няма повреда в централата"),
                                   QStringLiteral("ПРЕКЪСНАТ КАБЕЛ"),
                                   QStringLiteral("Разхлабена клема в разпределителя"),
                                   QStringLiteral("Окислен контакт"),
                                   QStringLiteral("Пренастроен порт")};
inline const QStringList Sides = {QStringLiteral("техник Петров, 2-33-41"),
                                  QStringLiteral("АТЦ Кестрава, 88 12 34"),
                                  QStringLiteral("дежурен Иванова")};

// Each draw moves the one sequence on, so a pick added or removed changes the records that follow.
class FaultGenerator {
public:
    explicit FaultGenerator(int year) : m_year(year) {}

    QByteArray record()
    {
        // pick(365) gives 0 to 364: from 1 January to 31 December, or to 30 December in a leap
        // year.
        const QDate reported = QDate(m_year, 1, 1).addDays(pick(365));
        // About one fault in twenty is open; its clearing date, clearing time and cause stay
        // empty.
        const bool open = pick(20) == 0;
        // Cleared the same day or up to two days later, which can fall in the next year. It is
        // drawn for an open fault too, but not written.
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
        // join puts seven '^' between the eight fields and the added one closes the last, so a
        // line has eight. A text that cannot be encoded gives an empty line.
        return Cp1251::fromText(fields.join(u'^') + u'^').value_or(QByteArray());
    }

private:
    // The distribution includes both ends, hence n - 1: pick(24) gives 0 to 23. n must be at least
    // 1.
    int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    QString time()
    {
        return QStringLiteral("%1:%2")
            .arg(pick(24), 2, 10, QLatin1Char('0'))
            .arg(pick(60), 2, 10, QLatin1Char('0'));
    }
    QString phone()
    {
        // The first number runs from 2 to 9, the others are padded to two digits: 2, 31 and 7 give
        // 2-31-07.
        return QStringLiteral("%1-%2-%3")
            .arg(2 + pick(8))
            .arg(pick(100), 2, 10, QLatin1Char('0'))
            .arg(pick(100), 2, 10, QLatin1Char('0'));
    }

    int m_year;
    std::mt19937 m_random{20240131};
};

inline void loadYear(GridModel& grid, const RecordList& records)
{
    grid.beginLoad();
    grid.ClearGrid();
    for (qsizetype i = 0; i < records.size(); ++i)
        grid.AddGridRow(static_cast<int>(i));
    // Worked out from the next free row, so it has to follow the loop that adds the rows.
    grid.setRowCount(gridRowCountAfterLoad(grid.nextRow()));
    grid.endLoad();
}

} // namespace sortbench
