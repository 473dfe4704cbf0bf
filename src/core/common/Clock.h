#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// The program's one source of "today" and "now". Tests fix them to a moment
// of their choice.
namespace Clock {
QDate today();
// The local date and time; with a fixed today, that day at the current time.
QDateTime now();
void setFixedToday(std::optional<QDate> date);
// Fixes today and the time of day together.
void setFixedNow(std::optional<QDateTime> moment);
} // namespace Clock
