#pragma once
// The year that the keyboard tests open on 15 March 2024: three faults of
// March, the first of them cleared.
#include "support/FaultLines.h"

#include <QDate>

inline const QDate MarchToday(2024, 3, 15);

inline const RecordList MarchFaults = {
    faultLine({"02.03.2024", "08:00", "Кабел на ул. Липа", "02.03.2024", "10:00", "Влага"}),
    faultLine({"07.03.2024", "11:00", "Няма сигнал"}),
    faultLine({"09.03.2024", "12:00", "Отпаднал поток"}),
};
