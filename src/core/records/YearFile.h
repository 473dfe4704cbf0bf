#pragma once

#include "common/FileResult.h"
#include "records/RecordCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The year file: one record line per fault, each followed by CR LF, bytes as held.
QString yearFileName(int year, const QString& suffix);

// Splits file bytes into lines: a line ends at CR, LF or CR LF; LF CR is two
// breaks; a last line without a break counts. Every byte else, NUL included,
// belongs to its line.
RecordList splitYearFileLines(QByteArrayView bytes);
QByteArray joinYearFileLines(const RecordList& lines);

// What a read found in the file, or a write left there: enough to tell later
// whether another program has changed the file since.
struct YearFileStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash; // of the bytes read or written

    // True when both name the same bytes, written at the same time.
    bool sameAs(const YearFileStamp& other) const;
};

// The size of the pieces a year file is read in: a large file is never held
// twice, and a piece this small comes from the heap and leaves no mapping
// behind.
inline constexpr qint64 YearFileReadPiece = 1 << 16;

// Reads the file into lines. A file that does not exist gives Missing and no
// lines. `stamp`, when given, receives what was read. `readPiece` is for
// tests, which have a line break fall across two pieces.
ReadOutcome readYearFile(const QString& path, RecordList& lines, QString* error,
                         YearFileStamp* stamp = nullptr, qint64 readPiece = YearFileReadPiece);

// Replaces the file atomically: either the old content or the new one
// survives. `stamp`, when given, receives what was written.
FileResult writeYearFile(const QString& path, const RecordList& lines,
                         YearFileStamp* stamp = nullptr);
