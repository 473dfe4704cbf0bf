#include "common/Clock.h"

namespace {
std::optional<QDate> fixedToday;
}

namespace Clock {

QDate today()
{
    return fixedToday ? *fixedToday : QDate::currentDate();
}

void setFixedToday(std::optional<QDate> date)
{
    fixedToday = date;
}

} // namespace Clock
