#include "FaultGenerator.h"

#include "utils/Cp1251.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

const QStringList Descriptions = {
    "Няма сигнал в посока към АТЦ Север",
    "Прекъсване на кабел между РШ 12 и кутия 4",
    "Шум по линията на абонат 2-45-67",
    "Отпаднала захранваща платка в стойка 3",
    "Не се чува сигнал свободно\r\nпри избиране от централата",
    "Аварийна сигнализация на климатика в залата",
    "Повреда в мултиплексора, загуба на синхронизация",
    "Абонатите от блок 7 нямат връзка",
};
const QStringList Causes = {
    "Мокра кутия, подменени клеми",
    "Изгорял предпазител, подменен",
    "Прекъснат кабел от строителни работи",
    "Рестартиран модул, проверен\r\nи пуснат в работа",
    "Подменена платка",
    "Почистени контакти на разпределителя",
};
const QStringList Sides = {
    "Иванов, 2-34-56",
    "АТЦ Север, дежурен техник",
    "Петров, 0888 123 456",
    "Георгиева, централа Юг",
};

QByteArray bytes(const QString& text)
{
    return Cp1251::fromText(text).value_or(QByteArray());
}

} // namespace

RecordList generateFaults(int count, int year, unsigned seed)
{
    QRandomGenerator random(seed);
    RecordList lines;
    lines.reserve(count);
    const auto pick = [&](const QStringList& list) { return list.at(random.bounded(list.size())); };
    for (int i = 0; i < count; ++i) {
        const int month = random.bounded(1, 13);
        const int day = random.bounded(1, 29);
        const QString date = QString("%1.%2.%3").arg(day, 2, 10, QChar('0')).arg(month, 2, 10, QChar('0')).arg(year);
        const QString time = QString("%1:%2").arg(random.bounded(24), 2, 10, QChar('0')).arg(random.bounded(60), 2, 10, QChar('0'));
        const bool cleared = random.bounded(10) != 0;
        QByteArray line = bytes(date) + '^' + bytes(time) + '^' + EncodeLineBreaks(bytes(pick(Descriptions))) + '^';
        if (cleared)
            line += bytes(date) + '^' + bytes(time) + '^' + EncodeLineBreaks(bytes(pick(Causes))) + '^';
        else
            line += "^^^";
        line += bytes(pick(Sides)) + '^' + (random.bounded(4) == 0 ? bytes("Проверено отново") : QByteArray()) + '^';
        lines.append(line);
    }
    return lines;
}
