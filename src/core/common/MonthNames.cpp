/*
 * Month numbers come from positions in one list built on first use: "Март" is at index 2 and gives
 * 3, while an unknown name gives -1 and so 0.
 */
#include "common/MonthNames.h"

const QStringList& MonthNames()
{
    static const QStringList names = {
        QStringLiteral("Януари"),   QStringLiteral("Февруари"), QStringLiteral("Март"),
        QStringLiteral("Април"),    QStringLiteral("Май"),      QStringLiteral("Юни"),
        QStringLiteral("Юли"),      QStringLiteral("Август"),   QStringLiteral("Септември"),
        QStringLiteral("Октомври"), QStringLiteral("Ноември"),  QStringLiteral("Декември"),
    };
    return names;
}

int monthNumberOf(const QString& name)
{
    return static_cast<int>(MonthNames().indexOf(name)) + 1;
}
