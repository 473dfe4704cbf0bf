#include "stats/FaultMoments.h"

#include "records/RecordCodec.h"

namespace {

// The digits of text[0, N) as a number, or -1 when any of them is not a
// digit: every byte is looked at, with no branch on one of them.
template <qsizetype N> int digitsAt(const char* text)
{
    int value = 0;
    bool allDigits = true;
    for (qsizetype i = 0; i < N; ++i) {
        const unsigned digit = unsigned(uchar(text[i])) - '0';
        allDigits &= digit <= 9;
        value = value * 10 + int(digit);
    }
    return allDigits ? value : -1;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; parseRecordDate tests that first.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The Julian day of a date of the Gregorian calendar, as QDate counts it,
// without building a QDate for each of a year's faults.
qint64 julianDay(int year, int month, int day)
{
    // Years are counted from March, which puts the leap day at the end: January and February
    // become months 10 and 11 of the year before. For 01.01.2000, a is 1, y is 6799 and m is 10,
    // which gives day 2451545.
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The Julian day of a date written "dd.mm.yyyy", or 0 (a day before any
// the year 1 has). A plain number comes back in a register, where an
// optional one would be put together in memory first.
qint64 julianDayOf(QByteArrayView text)
{
    if (text.size() != 10 || text[2] != '.' || text[5] != '.')
        return 0;
    const int day = digitsAt<2>(text.data());
    const int month = digitsAt<2>(text.data() + 3);
    const int year = digitsAt<4>(text.data() + 6);
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return 0;
    return julianDay(year, month, day);
}

// The minute of the day of a time written "hh:mm", or -1.
int minuteOfDayOf(QByteArrayView text)
{
    if (text.size() != 5 || text[2] != ':')
        return -1;
    const int hours = digitsAt<2>(text.data());
    const int minutes = digitsAt<2>(text.data() + 3);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

} // namespace

Minutes minuteOf(const QDateTime& moment)
{
    return moment.date().toJulianDay() * MinutesPerDay +
           moment.time().msecsSinceStartOfDay() / 60000;
}

std::optional<qint64> parseRecordDate(QByteArrayView text)
{
    const qint64 day = julianDayOf(text);
    return day > 0 ? std::optional<qint64>(day) : std::nullopt;
}

std::optional<int> parseRecordTime(QByteArrayView text)
{
    const int minute = minuteOfDayOf(text);
    return minute >= 0 ? std::optional<int>(minute) : std::nullopt;
}

FaultMoments faultMoments(QByteArrayView line)
{
    if (line.isEmpty())
        return {};
    return faultMoments(recordFieldViews(line));
}

FaultMoments faultMoments(const RecordFieldViews& fields)
{
    FaultMoments m;
    const qint64 reportedDay = julianDayOf(fields[0]);
    const int reportedTime = minuteOfDayOf(fields[1]);
    if (reportedDay > 0)
        m.reportedDay = reportedDay;
    m.hasClearedDate = !fields[3].isEmpty();
    qint64 clearedDay = 0;
    if (m.hasClearedDate) {
        clearedDay = julianDayOf(fields[3]);
        if (clearedDay > 0)
            m.clearedDay = clearedDay;
    }
    if (reportedDay == 0 || reportedTime < 0) {
        m.kind = FaultMoments::Kind::InvalidDates;
        return m;
    }
    m.reported = reportedDay * MinutesPerDay + reportedTime;
    if (!m.hasClearedDate) {
        m.kind = FaultMoments::Kind::Open;
        return m;
    }
    const int clearedTime = minuteOfDayOf(fields[4]);
    if (clearedDay == 0 || clearedTime < 0) {
        m.kind = FaultMoments::Kind::InvalidDates;
        return m;
    }
    m.cleared = clearedDay * MinutesPerDay + clearedTime;
    m.kind = m.cleared < m.reported ? FaultMoments::Kind::ClearedBeforeReported
                                    : FaultMoments::Kind::Cleared;
    return m;
}
