#pragma once

#include <QDate>
#include <optional>

// The program's one source of "today". Tests fix it to a date of their choice.
namespace Clock {
QDate today();
void setFixedToday(std::optional<QDate> date);
} // namespace Clock
