#pragma once
// Record lines that make sorting hard, shared by the sort tests: irregular
// dates and times, the cases of Cyrillic and Latin letters, "@" in texts,
// characters that collate in pieces or not at all ("№", "…", the soft
// hyphen, control characters), contractions of some languages ("ch", "aa",
// "l·l"), empty fields, and lines that repeat whole or differ only in case;
// and texts of a duty log, alike for long and different late.
#include "records/RecordCodec.h"
#include "support/FaultLines.h"

#include <QStringList>
#include <random>

namespace awkward {

inline const QStringList Dates = {"05.03.2024", "5.3.2024",    "31.12.20",   "",
                                  "32.13.2024", "05.03.2024 ", "O5.03.2024", "05-03-2024",
                                  "@5.03.2024", "05.03.2024@", "01.02.2024", "31.01.2024"};
inline const QStringList Times = {"10:00", "9:5", "", "10:00:00", "1O:00", "24:60", "09:59", "@"};
inline const QStringList Texts = {"Няма сигнал",
                                  "НЯМА СИГНАЛ",
                                  "няма сигнал",
                                  "Няма сигнал на линия",
                                  "Няма сигнал ",
                                  "Авария",
                                  "авария@централа",
                                  "ISDN",
                                  "isdn",
                                  "Isdn",
                                  "ADSL/DSLAM",
                                  "Кабел №5",
                                  "Кабел №6",
                                  "Кабел No5",
                                  "Кабел Nо5",
                                  "…многоточие",
                                  "...",
                                  "l·l",
                                  "L·L",
                                  "ll",
                                  "Chata",
                                  "chata",
                                  "hrad",
                                  "cSz",
                                  "CSa",
                                  "csak",
                                  "Csak",
                                  "dno",
                                  "Dno",
                                  "ihned",
                                  "Aarhus",
                                  "aarhus",
                                  "zebra",
                                  "Zebra",
                                  "ред\x0c\x09ред",
                                  "ред\x0c\x09Ред",
                                  "",
                                  " ",
                                  "ё",
                                  "е",
                                  "Ё",
                                  "й",
                                  "и",
                                  "ѓ",
                                  "г",
                                  "Ѓ",
                                  "a\u00a0b",
                                  "a b",
                                  "а\u00adб",
                                  "аб",
                                  "\x01контрол",
                                  "контрол",
                                  "\u0098",
                                  "€ 5",
                                  "2-45-67",
                                  "2-45-6",
                                  "@",
                                  "@@",
                                  "а@б",
                                  "Авария2024",
                                  "Авария 2024"};

// count lines made of the pieces above, the same ones for the same seed,
// some of them repeated whole.
inline RecordList records(int count, unsigned seed = 7)
{
    std::mt19937 random(seed);
    const auto pick = [&random](const QStringList& list) {
        return list.at(std::uniform_int_distribution<int>(0, int(list.size()) - 1)(random));
    };
    RecordList lines;
    while (lines.size() < count) {
        if (!lines.isEmpty() && random() % 10 == 0) {
            lines.append(lines.at(random() % lines.size()));
            continue;
        }
        const QStringList fields = {pick(Dates), pick(Times), pick(Texts), pick(Dates),
                                    pick(Times), pick(Texts), pick(Texts), pick(Texts)};
        lines.append(cp1251(fields.join(u'^') + u'^'));
    }
    return lines;
}

// count texts of up to about 70 characters, many sharing long beginnings,
// made of characters that each take a different road through a sort.
inline QStringList texts(int count, unsigned seed = 11)
{
    const QString alphabet = QStringLiteral(
        "019.: @^-аАбБяЯйиёеaAbBzZcChHdDilL\u2116\u2026\u00b7\u00a0\u00ad\x01\x0c\x09\u0098");
    std::mt19937 random(seed);
    const auto tail = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random() % alphabet.size());
        return text;
    };
    QStringList beginnings;
    for (int i = 0; i < 60; ++i)
        beginnings.append(tail(random() % 48));
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(beginnings.at(random() % beginnings.size()) + tail(random() % 24));
    return result;
}

// Phrases of a duty log: quotes, hyphens, commas, numbers inside words and
// numbers, capitals; many begin alike.
inline const QStringList MemoPhrases = {
    "Няма връзка по направление АТЦ Изток - АТЦ Запад",
    "Няма връзка по направление АТЦ Изток - АТЦ Север",
    "Няма връзка по направление АТЦ Изток-АТЦ Запад",
    "Линията е в състояние „свободно“",
    "Линията е в състояние \"свободно\"",
    "Линията е в състояние „заето“",
    "Отпаднало захранване 48V на статив 3, позиция 12",
    "Отпаднало захранване 48 V на статив 3, позиция 12",
    "отпаднало захранване 48v на статив 3,позиция 12",
    "тел. 2-31-07",
    "тел. 2-31-7",
    "тел. 23107",
    "инж. Петров",
    "инж. Петрова",
    "инж.Петров",
    "ИНЖ. ПЕТРОВ",
    "статив 3, позиция 12",
    "статив 3, позиция 2",
    "статив 12, позиция 3",
    "кабел №4, двойка 17",
    "(вж. повредата от 04.08.2024)",
    "обадено в 08:15",
    "обадено в 8:15",
    "",
};

// count texts of one to six duty-log phrases joined by punctuation or by a
// line break as the record keeps it (bytes 12 and 9): thousands share their
// first 20 to 200 characters and differ late, after punctuation.
inline QStringList memoTexts(int count, unsigned seed = 13)
{
    const QStringList joiners = {", ", " - ", "; ", "\x0c\x09",        " ",
                                 ": ", "-",   ",",  "\x0c\x09\x0c\x09"};
    std::mt19937 random(seed);
    const auto pick = [&random](const QStringList& list) {
        return list.at(std::uniform_int_distribution<int>(0, int(list.size()) - 1)(random));
    };
    QStringList result;
    for (int i = 0; i < count; ++i) {
        QString text = pick(MemoPhrases);
        for (int more = random() % 6; more > 0; --more)
            text += pick(joiners) + pick(MemoPhrases);
        result.append(text);
    }
    return result;
}

// count record lines whose description and cause are duty-log texts, some
// of them open (no cleared date), some repeated whole.
inline RecordList memoRecords(int count, unsigned seed = 17)
{
    std::mt19937 random(seed);
    const QStringList memos = memoTexts(count * 2, seed);
    RecordList lines;
    while (lines.size() < count) {
        if (!lines.isEmpty() && random() % 10 == 0) {
            lines.append(lines.at(random() % lines.size()));
            continue;
        }
        const QString day = QStringLiteral("%1.%2.2024")
                                .arg(1 + random() % 28, 2, 10, QLatin1Char('0'))
                                .arg(1 + random() % 12, 2, 10, QLatin1Char('0'));
        const QString time = QStringLiteral("%1:%2")
                                 .arg(random() % 24, 2, 10, QLatin1Char('0'))
                                 .arg(random() % 60, 2, 10, QLatin1Char('0'));
        const bool open = random() % 10 == 0;
        const QString description = memos.at(lines.size() * 2);
        const QString cause = open ? QString() : memos.at(lines.size() * 2 + 1);
        const QStringList fields = {
            day,   time,          description, open ? QString() : day, open ? QString() : time,
            cause, "инж. Петров", ""};
        lines.append(cp1251(fields.join(u'^') + u'^'));
    }
    return lines;
}

} // namespace awkward
