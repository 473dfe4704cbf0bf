#include "stats/FaultMoments.h"

#include "records/RecordCodec.h"

#include <QDate>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number written by the digits text[from, from + count), or -1.
int digitsAt(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<qint64> parseRecordDate(QByteArrayView text)
{
    if (text.size() != 10 || text[2] != '.' || text[5] != '.')
        return std::nullopt;
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    const int year = digitsAt(text, 6, 4);
    if (day < 0 || month < 0 || year <= 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day).toJulianDay();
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
    if (m.hasClearedDate)
        m.clearedDay = parseRecordDate(fields[3]);
    if (!m.reportedDay || !reportedTime) {
        m.kind = FaultMoments::Kind::InvalidDates;
        return m;
    }
    m.reported = *m.reportedDay * MinutesPerDay + *reportedTime;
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
    m.kind = m.cleared < m.reported ? FaultMoments::Kind::ClearedBeforeReported
                                    : FaultMoments::Kind::Cleared;
    return m;
}
