#pragma once

#include "common/Outcome.h"
#include "common/RegularFile.h"
#include "records/RecordCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// The year file: one record line per fault, each followed by CR LF, bytes as held.
QString yearFileName(int year, const QString& suffix);

// Splits file bytes into lines: a line ends at CR, LF or CR LF; LF CR is two
// breaks; a last line without a break counts. Every byte else, NUL included,
// belongs to its line.
RecordList splitYearFileLines(QByteArrayView bytes);
QByteArray joinYearFileLines(const RecordList& lines);

// The largest year file read: a year of a million faults and more. A larger
// one is refused unread, rather than filling the memory.
constexpr qint64 MaxYearFileBytes = qint64(256) << 20;

// What a read found in the file, or a write left there: enough to tell later
// whether another program has changed the file since.
struct YearFileStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash; // of the bytes read or written
    FileState state; // the file as it was opened or written: which file, its size and time
    // False when the read may have caught another program in the middle of
    // writing: the file changed while it was read, or its last line is cut
    // off (no line break after it, nor the field closer "^" at its end).
    bool whole = true;

    // True when both name the same bytes, written at the same time.
    bool sameAs(const YearFileStamp& other) const;
};

// The size of the pieces a year file is read in: a large file is never held
// twice, and a piece this small comes from the heap and leaves no mapping
// behind.
inline constexpr qint64 YearFileReadPiece = 1 << 16;

// Reads the file into lines. A file that does not exist gives Missing and no
// lines; one that is no regular file, or larger than MaxYearFileBytes, is
// refused. `stamp`, when given, receives what was read. `readPiece` is for
// tests, which have a line break fall across two pieces.
ReadOutcome readYearFile(const QString& path, RecordList& lines, QString* error,
                         YearFileStamp* stamp = nullptr, qint64 readPiece = YearFileReadPiece);

// Replaces the file atomically: either the old content or the new one
// survives. `stamp`, when given, receives what was written. `mayReplace`,
// when given, is asked once the new bytes are on the disk under a temporary
// name, right before they take the file's place: false leaves the file as it
// was, and the result fails with an empty message.
Outcome writeYearFile(const QString& path, const RecordList& lines, YearFileStamp* stamp = nullptr,
                      const std::function<bool()>& mayReplace = {});
