#pragma once

#include "stats/FaultMoments.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// The repair term: an open fault that has been open longer than the term is
// overdue. Exactly the term is still within it; a minute more is not. A
// fault that is cleared, whose reported moment is no real one, or that was
// reported after `now` (a clock set wrong somewhere) is never overdue.

// The term when none is set.
inline constexpr int StandardRepairTermHours = 24;

// How long the fault of `line` has been open at `now`, when that is longer
// than the term; nullopt when it is not overdue.
std::optional<Minutes> overdueFor(QByteArrayView line, Minutes now, int termHours);
std::optional<Minutes> overdueFor(const FaultMoments& fault, Minutes now, int termHours);

// "3 д. 4 ч. 05 мин.", or "4 ч. 05 мин." under a day: how long a fault has been open.
QString openDurationText(Minutes open);
// The grid's tooltip of an overdue fault: how long it has been open, against the term.
QString overdueToolTip(Minutes open, int termHours);
