#include "FaultGenerator.h"

#include "common/Cp1251.h"

#include <QDate>
#include <QStringList>
#include <random>

namespace {

// Phrases are picked by index, so reordering a list changes the output for a given seed. None may
// contain '^', which separates the fields, and each must be expressible in Windows-1251.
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

// The duty log's own phrases: texts that share their first 20 to 40
// characters by the thousand and differ late, after punctuation, with
// numbers, quotes and hyphens inside.
const QStringList MemoOpenings = {
    "Няма връзка по направление АТЦ Изток - АТЦ Запад",
    "Няма връзка по направление АТЦ Изток - АТЦ Север",
    "Няма връзка по направление АТЦ Център - МГ Велдорин",
    "Линията е в състояние „свободно“, но няма зумер",
    "Линията е в състояние „свободно“, не звъни",
    "Линията е в състояние „заето“ без разговор",
    "Отпаднало захранване 48V на статив 3, позиция 12",
    "Отпаднало захранване 48V на статив 7, позиция 2",
    "Аварийна сигнализация в залата, статив 3, позиция 12",
    "Аварийна сигнализация в залата, статив 5, позиция 1",
    "Абонатът съобщава за шум по линията, тел. 2-31-07",
    "Абонатът съобщава за шум по линията, тел. 2-31-70",
    "Абонатът съобщава, че не може да избира междуградски",
    "Грешка в платка на статив 3, позиция 12 - рестарт",
    "Грешка в платка на статив 3, позиция 21 - подмяна",
    "Загуба на синхронизация в мултиплексора, поток 2",
    "Загуба на синхронизация в мултиплексора, поток 12",
    "Прекъсване по кабел 4, двойка 17 - „късо“",
    "Прекъсване по кабел 4, двойка 71 - „прекъсната“",
    "НЯМА ЗУМЕР на целия кабел, РШ 12",
};
const QStringList MemoEndings = {
    ", тел. %1",
    ", статив %2, позиция %3",
    " - съобщено от инж. Петров",
    " - съобщено от инж. Петрова",
    ", повторно (%3 път)",
    ", %2V на входа",
    "; обадил се в %4",
    " (вж. повредата от %5)",
    "",
};
const QStringList MemoLines = {
    "Проверено от дежурния: линията е в ред до разпределителя",
    "Проверено от дежурния: напрежение %2V, изолация в норма",
    "Обадено на инж. Петров в %4, идва на място",
    "Обадено на инж. Иванов в %4, ще провери утре",
    "Засегнати са и тел. %1 и тел. %1",
    "Кабел 4, двойка %3 - измерено 48V",
    "Статив 3, позиция %3: индикацията „ALARM“ свети",
    "Абонатът е „ВИП“, спешно!",
};
const QStringList MemoCauses = {
    "Подменена платка в статив 3, позиция %3",
    "Подменена платка в статив 7, позиция %3",
    "Мокър кабел в шахта, подсушен и изолиран",
    "Изгорял предпазител 48V, подменен",
    "Няма повреда в централата - апаратът на абоната",
    "Рестартиран модул, проверен и пуснат в работа в %4",
    "Разхлабена клема в РШ 12, затегната",
};
const QStringList MemoSides = {
    "инж. Петров, тел. %1",           "инж. Петрова, АТЦ Изток", "дежурен АТЦ Запад, тел. %1",
    "техник Иванов - група „Кабели“", "МГ Велдорин, дежурен",
};

class Generator {
public:
    Generator(int year, unsigned seed) : m_year(year), m_random(seed) {}

    QByteArray fault(FaultText text)
    {
        return text == FaultText::Memo ? memoFault() : plainFault();
    }

private:
    QByteArray memoFault()
    {
        // daysInYear() lets the offset reach the last day in leap years too: for 2024 it runs from
        // 0 to 365, and 365 is 31 December.
        const QDate first(m_year, 1, 1);
        const QDate reported = first.addDays(pick(first.daysInYear()));
        const bool open = pick(10) == 0;
        QString description = any(MemoOpenings) + filled(any(MemoEndings));
        // The loop below starts from the line already present, so a roll of 17 gives lines = 3 and
        // appends two more.
        const int roll = pick(20); // 1 line in 9 of 20, 2 in 7, 3 in 4
        for (int lines = roll < 9 ? 1 : roll < 16 ? 2 : 3; lines > 1; --lines)
            description += QStringLiteral("\r\n") + filled(any(MemoLines));
        QString cause;
        if (!open) {
            cause = filled(any(MemoCauses));
            if (pick(4) == 0)
                cause += QStringLiteral("\r\n") + filled(any(MemoLines));
        }
        // Zero to two days later, so a fault reported on 31 December can be cleared in the next
        // year. The draw is made for open faults as well, where its value goes unused.
        const QDate cleared = reported.addDays(pick(3));
        // Eight fields, each closed by '^': date, time, description, clearing date, clearing time,
        // cause, side and note. For an open fault "^^^" stands for the three empty middle ones, as
        // in "05.03.2024^08:15^text^^^^side^^". Line breaks are encoded in the description and the
        // cause, the two fields that can have several lines.
        return bytes(reported.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) + '^' +
               EncodeLineBreaks(bytes(description)) + '^' +
               (open ? QByteArray("^^^")
                     : bytes(cleared.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) +
                           '^' + EncodeLineBreaks(bytes(cause)) + '^') +
               bytes(filled(any(MemoSides))) + '^' +
               (pick(4) == 0 ? bytes(any(Notes)) : QByteArray()) + '^';
    }

    // A phrase with its numbers: %1 a telephone number, %2 a voltage, %3 a
    // small number, %4 a time, %5 a date.
    QString filled(const QString& phrase)
    {
        QString text = phrase;
        text.replace(QStringLiteral("%1"), phone());
        text.replace(QStringLiteral("%2"), QString::number(40 + pick(20)));
        text.replace(QStringLiteral("%3"), QString::number(1 + pick(40)));
        text.replace(QStringLiteral("%4"), time());
        text.replace(QStringLiteral("%5"),
                     QDate(m_year, 1, 1).addDays(pick(365)).toString(QStringLiteral("dd.MM.yyyy")));
        return text;
    }

    QByteArray plainFault()
    {
        // Offsets 0 to 364 are valid in any year.
        const QDate reported = QDate(m_year, 1, 1).addDays(pick(365));
        // One in fifteen stays open, against one in ten for memo text.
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
        // The same eight fields as in memoFault(), so readers need no distinction between the two
        // kinds. A note is present in two lines of three here, in one of four there.
        return bytes(reported.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) + '^' +
               EncodeLineBreaks(bytes(description)) + '^' +
               (open ? QByteArray("^^^")
                     : bytes(cleared.toString(QStringLiteral("dd.MM.yyyy"))) + '^' + bytes(time()) +
                           '^' + EncodeLineBreaks(bytes(cause)) + '^') +
               bytes(any(Sides)) + '^' + (pick(3) != 0 ? bytes(any(Notes)) : QByteArray()) + '^';
    }

    // Both bounds are inclusive, so the result runs from 0 to n - 1 and n must be at least 1.
    int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    // The reference stays valid because the lists passed in are constants that last as long as the
    // program.
    const QString& any(const QStringList& list) { return list.at(pick(list.size())); }
    QString time()
    {
        // Both parts are padded to two digits: draws of 7 and 5 give "07:05".
        return QStringLiteral("%1:%2")
            .arg(pick(24), 2, 10, QLatin1Char('0'))
            .arg(pick(60), 2, 10, QLatin1Char('0'));
    }
    QString phone()
    {
        // The first digit is 2 to 9 and the pairs keep their leading zero: draws of 0, 7 and 45
        // give "2-07-45".
        return QStringLiteral("%1-%2-%3")
            .arg(2 + pick(8))
            .arg(pick(100), 2, 10, QLatin1Char('0'))
            .arg(pick(100), 2, 10, QLatin1Char('0'));
    }
    // Text that yields no encoded value becomes an empty field, and the separators around it still
    // stand.
    static QByteArray bytes(const QString& text) { return Cp1251::fromText(text).value_or(""); }

    int m_year;
    std::mt19937 m_random;
};

} // namespace

RecordList generateFaults(int count, int year, FaultText text, unsigned seed)
{
    // One generator serves the whole run, so with the same year, kind and seed a run of 10 faults
    // equals the first 10 of a run of 100.
    Generator generator(year, seed);
    RecordList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(generator.fault(text));
    return lines;
}

std::optional<FaultText> faultTextNamed(const QString& name)
{
    // The comparison is exact, so "Memo" with a capital is not recognised.
    if (name == QLatin1String("plain"))
        return FaultText::Plain;
    if (name == QLatin1String("memo"))
        return FaultText::Memo;
    return std::nullopt;
}
