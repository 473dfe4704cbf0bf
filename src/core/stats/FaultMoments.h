#pragma once

#include "records/RecordCodec.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QtGlobal>
#include <optional>

// A day of the calendar as its Julian day number, and a moment as minutes
// counted from the start of Julian day 0: the year file keeps dates as
// "dd.mm.yyyy" and times as "hh:mm", so a minute is the finest step there is.
using Minutes = qint64;
inline constexpr Minutes MinutesPerDay = 24 * 60;

// A moment of the clock in those minutes.
Minutes minuteOf(const QDateTime& moment);

// The Julian day of a date written "dd.mm.yyyy" that the calendar has;
// nullopt for anything else (another shape, 31.02., a letter, a space).
std::optional<qint64> parseRecordDate(QByteArrayView text);
// The minute of the day of a time written "hh:mm", 00:00 to 23:59; nullopt
// for anything else.
std::optional<int> parseRecordTime(QByteArrayView text);

// What the figures need of one record line: when it was reported and, once
// cleared, when it was cleared.
struct FaultMoments {
    enum class Kind {
        NoFault,               // an empty line
        Open,                  // no cleared date
        Cleared,               // both moments valid, cleared at or after reported
        InvalidDates,          // a date or time that is missing or not a real one
        ClearedBeforeReported, // both moments valid, cleared earlier than reported
    };
    Kind kind = Kind::NoFault;
    std::optional<qint64> reportedDay; // Julian day, when the reported date is valid
    std::optional<qint64> clearedDay;  // Julian day, when the cleared date is valid
    bool hasClearedDate = false;       // the cleared date field holds anything
    Minutes reported = 0;              // valid for Open, Cleared, ClearedBeforeReported
    Minutes cleared = 0;               // valid for Cleared, ClearedBeforeReported

    // The repair time, for a Cleared fault.
    Minutes repairTime() const { return cleared - reported; }
};

FaultMoments faultMoments(QByteArrayView line);
// The same from the line's fields, found once by the caller.
FaultMoments faultMoments(const RecordFieldViews& fields);
