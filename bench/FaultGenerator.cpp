#include "FaultGenerator.h"

#include "common/Cp1251.h"

#include <QDate>
#include <QStringList>
#include <random>

namespace {

const QStringList Troubles = {"Няма сигнал",
                              "Шум по линията",
                              "Прекъсване на връзката",
                              "НЯМА ЗУМЕР",
                              "Не работи ISDN",
                              "Пращене при разговор",
                              "Авария",
                              "Не се чува отсрещната страна",
                              "Не звъни",
                              "Грешно таксуване",
                              "Лоша връзка с интернет (ADSL)",
                              "повреда в кабел",
                              "Отпаднала захранваща платка",
                              "Аварийна сигнализация на климатика",
                              "Загуба на синхронизация в мултиплексора"};
const QStringList Places = {"на абонат",
                            "в АТЦ Кестрава",
                            "на линия",
                            "в МГ Велдорин",
                            "на уличен автомат",
                            "в блок 14, вх. Б",
                            "между РШ 12 и кутия 4",
                            "в стойка 3 на залата"};
const QStringList Details = {
    "Абонатът съобщава, че проблемът се повтаря сутрин",
    "Проверено от дежурния, линията е в ред до разпределителя", "Повторно обаждане след 2 часа",
    "Засегнати са и съседните номера от същия кабел", "Клиентът е корпоративен, спешно"};
const QStringList Causes = {"Подменена платка",
                            "Мокър кабел в шахта, подсушен и изолиран",
                            "Изгорял предпазител, подменен",
                            "Повреда в абонатния апарат",
                            "Няма повреда в централата",
                            "ПРЕКЪСНАТ КАБЕЛ от строителни работи",
                            "Разхлабена клема в разпределителя",
                            "Окислен контакт, почистен",
                            "Пренастроен порт на DSLAM",
                            "Рестартиран модул, проверен и пуснат в работа"};
const QStringList Sides = {"техник Петров, 2-33-41", "АТЦ Кестрава, дежурен техник, 88 12 34",
                           "дежурен техник Иванова, 2-45-11",
                           "Георгиева, централа Юг, 0888 123 456",
                           "инж. Стоянов, отдел Преносна мрежа"};
const QStringList Notes = {"Проверено отново на следващия ден", "Докладвано на началник смяна",
                           "Изпратен отчет на noc@veldorin.bg", "Очаква се резервна част"};

class Generator {
public:
    Generator(int year, unsigned seed) : m_year(year), m_random(seed) {}

    QByteArray fault()
    {
        const QDate reported = QDate(m_year, 1, 1).addDays(pick(365));
        const bool open = pick(15) == 0;
        QString description =
            any(Troubles) + u' ' + any(Places) + QStringLiteral(", тел. ") + phone();
        if (pick(3) != 0) // typed on two lines: the break is stored as bytes 12 and 9
            description += QStringLiteral("\r\n") + any(Details);
        QString cause;
        if (!open) {
            cause = any(Causes);
            if (pick(2) == 0)
                cause += QStringLiteral("\r\nСъобщено на абоната и на дежурния в АТЦ");
        }
        const QDate cleared = reported.addDays(pick(3));
        return bytes(reported.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) + '^' +
               EncodeLineBreaks(bytes(description)) + '^' +
               (open ? QByteArray("^^^")
                     : bytes(cleared.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) +
                           '^' + EncodeLineBreaks(bytes(cause)) + '^') +
               bytes(any(Sides)) + '^' + (pick(3) != 0 ? bytes(any(Notes)) : QByteArray()) + '^';
    }

private:
    int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    const QString& any(const QStringList& list) { return list.at(pick(list.size())); }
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
    static QByteArray bytes(const QString& text) { return Cp1251::fromText(text).value_or(""); }

    int m_year;
    std::mt19937 m_random;
};

} // namespace

RecordList generateFaults(int count, int year, unsigned seed)
{
    Generator generator(year, seed);
    RecordList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(generator.fault());
    return lines;
}
