#include "common/CountText.h"

QString groupedCount(qint64 count)
{
    QString digits = QString::number(count < 0 ? -count : count);
    if (digits.size() >= 5)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QChar(0x00A0));
    return count < 0 ? QLatin1Char('-') + digits : digits;
}
