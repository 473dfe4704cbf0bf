#include "stats/RepairTerm.h"

std::optional<Minutes> overdueFor(const FaultMoments& fault, Minutes now, int termHours)
{
    if (fault.kind != FaultMoments::Kind::Open)
        return std::nullopt;
    const Minutes open = now - fault.reported;
    if (open <= Minutes(termHours) * 60)
        return std::nullopt;
    return open;
}

std::optional<Minutes> overdueFor(QByteArrayView line, Minutes now, int termHours)
{
    return overdueFor(faultMoments(line), now, termHours);
}

QString openDurationText(Minutes open)
{
    const Minutes days = open / MinutesPerDay;
    const Minutes hours = open % MinutesPerDay / 60;
    const QString minutes = QStringLiteral("%1 мин.").arg(open % 60, 2, 10, QLatin1Char('0'));
    if (days == 0)
        return QStringLiteral("%1 ч. %2").arg(hours).arg(minutes);
    return QStringLiteral("%1 д. %2 ч. %3").arg(days).arg(hours).arg(minutes);
}

QString overdueToolTip(Minutes open, int termHours)
{
    return QStringLiteral("Просрочена: неотстранена от %1 (срок %2 ч)")
        .arg(openDurationText(open))
        .arg(termHours);
}
