#pragma once

#include "common/Outcome.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The eight entries of the detail panel as the user left them, in the order
// of the fields of a fault record.
struct FaultEntry {
    QString inDate;  // reported date, as typed
    QString inHM;    // reported time, as typed
    QString in;      // description, several lines
    QString outDate; // cleared date, as typed
    QString outHM;   // cleared time, as typed
    QString out;     // cause, several lines
    QString atc;     // opposite side, one line
    QString note;    // note, several lines

    friend bool operator==(const FaultEntry&, const FaultEntry&) = default;
};

// The reported date a new fault starts with: ".MM.YYYY" for month 1..12,
// ".YYYY" for the whole year (any other month).
QString reportedDatePrefill(int month, int year);

// Shape of a date: the dots and digits of the text, and nothing else, make
// ten characters with a dot as the third and the sixth. No range test.
bool IsValidDate(const QString& text);
// Shape of a time: the digits and colons of the text, and nothing else, make
// five characters with a colon as the third. No range test.
bool IsValidTime(const QString& text);

// The message of the first check the entry fails, in the order the user is
// told of them; nullopt when every check passes. yearText is the open year
// as the year selector shows it. Beyond their shapes, the dates must be days
// of the calendar and the times lie within 00:00 to 23:59 (a failure is told
// with the message of the date or time in question), and the fault may not
// be cleared before it was reported.
std::optional<QString> firstFailedCheck(const FaultEntry& entry, const QString& yearText);
// "Повредата не може да е отстранена (03.01.2027 08:00) преди да е заведена
// (03.01.2027 09:00)." from the two moments as shown.
QString clearedBeforeReportedMessage(const QString& cleared, const QString& reported);

// The message says why the entry cannot be stored.
struct RecordLineResult : Outcome {
    QByteArray line; // the record line, when ok
};

// The record line of an entry: eight fields, each closed by "^", the memo
// texts with their line breaks stored as CR LF and then encoded. Refuses an
// entry holding "^", a character Windows-1251 cannot store, or a line break
// in a one-line field, with a message naming the character and the field.
RecordLineResult buildRecordLine(const FaultEntry& entry);

// The record line of an entry that passes every check for the open year
// (yearText as the year selector shows it); otherwise the message of the
// first check it fails, or why it cannot be stored.
RecordLineResult checkedRecordLine(const FaultEntry& entry, const QString& yearText);

// The entry held in a record line: the inverse of buildRecordLine.
FaultEntry entryFromRecordLine(QByteArrayView line);
