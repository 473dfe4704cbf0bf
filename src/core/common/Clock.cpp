/*
 * A fixed moment outranks a fixed day, and the system clock answers when neither is set; both are
 * process-wide, and passing nullopt to a setter lifts that one alone.
 */
#include "common/Clock.h"

namespace {
std::optional<QDate> fixedToday;
std::optional<QDateTime> fixedNow;
} // namespace

namespace Clock {

QDate today()
{
    if (fixedNow)
        return fixedNow->date();
    return fixedToday ? *fixedToday : QDate::currentDate();
}

QDateTime now()
{
    if (fixedNow)
        return *fixedNow;
    if (fixedToday)
        return QDateTime(*fixedToday, QTime::currentTime());
    return QDateTime::currentDateTime();
}

void setFixedToday(std::optional<QDate> date)
{
    fixedToday = date;
}

void setFixedNow(std::optional<QDateTime> moment)
{
    fixedNow = moment;
}

} // namespace Clock
