/*
 * Turns the date and time fields of a fault record into minute counts on one scale, so that
 * moments can be compared and subtracted as plain integers. The parsers check the shape of a
 * field, then its digits, then its range; faultMoments combines their results and sorts the record
 * into a kind.
 */
#include "stats/FaultMoments.h"

#include "records/RecordCodec.h"


namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number written by the digits text[from, from + count), or -1.
int digitsAt(QByteArrayView text, qsizetype from, qsizetype count)
{
    // The caller guarantees that the range lies inside text. At most four digits are read here, so
    // the value cannot overflow.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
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

} // namespace

std::optional<qint64> parseRecordDate(QByteArrayView text)
{
    // The length is tested first, which keeps the fixed positions read here and below inside the
    // text.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.')
        return std::nullopt;
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    const int year = digitsAt(text, 6, 4);
    // The -1 of digitsAt fails these range tests too, so a stray letter needs no test of its own.
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return julianDay(year, month, day);
}

std::optional<int> parseRecordTime(QByteArrayView text)
{
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const int hours = digitsAt(text, 0, 2);
    const int minutes = digitsAt(text, 3, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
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
    m.reportedDay = parseRecordDate(fields[0]);
    const std::optional<int> reportedTime = parseRecordTime(fields[1]);
    m.hasClearedDate = !fields[3].isEmpty();
    // Parsed before the first return, so a record with InvalidDates still carries whichever of its
    // days are valid.
    if (m.hasClearedDate)
        m.clearedDay = parseRecordDate(fields[3]);
    if (!m.reportedDay || !reportedTime) {
        m.kind = FaultMoments::Kind::InvalidDates;
        return m;
    }
    m.reported = *m.reportedDay * MinutesPerDay + *reportedTime;
    // Without a cleared date the fault is open, and a cleared time standing alone is not looked
    // at.
    if (!m.hasClearedDate) {
        m.kind = FaultMoments::Kind::Open;
        return m;
    }
    const std::optional<int> clearedTime = parseRecordTime(fields[4]);
    if (!m.clearedDay || !clearedTime) {
        m.kind = FaultMoments::Kind::InvalidDates;
        return m;
    }
    m.cleared = *m.clearedDay * MinutesPerDay + *clearedTime;
    // Equal moments count as Cleared, with a repair time of 0 minutes.
    m.kind = m.cleared < m.reported ? FaultMoments::Kind::ClearedBeforeReported
                                    : FaultMoments::Kind::Cleared;
    return m;
}
