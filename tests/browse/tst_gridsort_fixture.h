#pragma once
// Faults shared by the grid sort tests.
#include "support/FaultLines.h"

#include <QStringList>

// A fault whose opposite side is "техник".
inline QByteArray sortFault(const QString& reportedDate, const QString& reportedTime,
                            const QString& description, const QString& clearedDate,
                            const QString& clearedTime, const QString& cause)
{
    return faultLine({reportedDate, reportedTime, description, clearedDate, clearedTime, cause,
                      QStringLiteral("техник")});
}

// Six faults of January and February 2024, in the order of the year's list.
// Sorted, their indexes come in these orders:
//   reported time   3 5 2 1 0 4  (31.01.2024 before 01.02.2024)
//   description     3 4 2 1 5 0  ("Авария на линия" before "Авария"; equal
//                                 descriptions by reported time; case ignored)
//   cleared time    5 1 3 2 0 4  (open faults first, by reported time)
//   cause           5 1 4 2 0 3  (empty causes first, by reported time)
inline RecordList sortFixture()
{
    return {
        sortFault("01.02.2024", "08:00", "Шум по линията", "01.02.2024", "09:00",
                  "Окислен контакт"),
        sortFault("31.01.2024", "10:00", "Няма сигнал", "", "", ""),
        sortFault("15.01.2024", "12:00", "Няма сигнал", "16.01.2024", "08:00", "мокър кабел"),
        sortFault("02.01.2024", "07:30", "Авария на линия", "03.01.2024", "10:00",
                  "Подменена платка"),
        sortFault("10.02.2024", "11:00", "Авария", "10.02.2024", "12:00", "ИЗГОРЯЛ предпазител"),
        sortFault("05.01.2024", "09:00", "шум в слушалката", "", "", ""),
    };
}
