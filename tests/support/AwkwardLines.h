#pragma once
// Record lines that make sorting hard, shared by the sort tests: irregular
// dates and times, the cases of Cyrillic and Latin letters, "@" in texts,
// characters that collate in pieces or not at all ("№", "…", the soft
// hyphen, control characters), contractions of some languages ("ch", "aa",
// "l·l"), empty fields, and lines that repeat whole or differ only in case.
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

} // namespace awkward
