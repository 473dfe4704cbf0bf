#pragma once
// The year that both searches, the folded one and the line search, are tried
// on, and what either must find in it.
#include "support/FaultLines.h"

#include <QtTest>

// A cleared fault whose cause holds a line break, an open one whose note
// holds one, an empty line, and a fault that writes "ё" in both cases.
inline const RecordList SearchYear = {
    faultLine({"02.03.2026", "08:15", "Няма сигнал по линия 2-31-07", "02.03.2026", "10:40",
               "Прекъснат КАБЕЛ\r\nна ул. Липа", "Иванов, 2-34-56", ""}),
    faultLine(
        {"14.03.2026", "09:00", "Шум в линията", "", "", "", "ATC Sever", "Lipa street\r\ncheck"}),
    QByteArray(),
    faultLine(
        {"21.04.2026", "23:59", "No dial tone", "22.04.2026", "07:10", "Модул", "", "ёлха ЁЛХА"}),
};

// A fault of few letters, each many times over: a piece of it may have its
// rarest byte anywhere.
inline const QByteArray RepeatedLettersFault =
    faultLine({"01.01.2026", "00:00", "аааа ббб а", "", "", "ааб", "", "ба"});

// The columns "text" and "expected" of a data table, and the texts whose
// finds in SearchYear hold for either search: the indexes of the lines found.
// Lines after SearchYear's must hold none of them.
inline void addSearchYearRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("cyrillic case ignored") << "кабел" << QList<int>{0};
    QTest::newRow("cyrillic upper finds lower") << "ШУМ" << QList<int>{1};
    QTest::newRow("latin case ignored") << "lipa" << QList<int>{1};
    QTest::newRow("latin is not cyrillic") << "ATC" << QList<int>{1};
    QTest::newRow("io folds") << "Ёлха ёлха" << QList<int>{3};
    QTest::newRow("memo break reads as a space") << "кабел на ул" << QList<int>{0};
    QTest::newRow("note break reads as a space") << "street check" << QList<int>{1};
    QTest::newRow("reported date") << "14.03" << QList<int>{1};
    QTest::newRow("time") << "23:59" << QList<int>{3};
    QTest::newRow("line number in a description") << "2-31-07" << QList<int>{0};
    QTest::newRow("opposite side") << "иванов" << QList<int>{0};
    QTest::newRow("digits in several faults") << "2026" << QList<int>{0, 1, 3};
    QTest::newRow("field closer never matched") << "^" << QList<int>{};
    QTest::newRow("text across two fields") << "08:15^Няма" << QList<int>{};
    QTest::newRow("end of one field and start of the next") << "202608:15" << QList<int>{};
    QTest::newRow("empty text") << "" << QList<int>{};
    QTest::newRow("character no file can hold") << QString::fromUtf8("кабел\u4E2D") << QList<int>{};
    QTest::newRow("nothing holds it") << "асансьор" << QList<int>{};
}
