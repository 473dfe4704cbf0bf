#pragma once

#include "common/FileResult.h"
#include "records/RecordCodec.h"

#include <QString>

// The year file: one record line per fault, each followed by CR LF, bytes as held.
QString yearFileName(int year, const QString& suffix);

// Splits file bytes into lines: a line ends at CR, LF or CR LF; LF CR is two
// breaks; a last line without a break counts. Every byte else, NUL included,
// belongs to its line.
RecordList splitYearFileLines(QByteArrayView bytes);
QByteArray joinYearFileLines(const RecordList& lines);

// Reads the file into lines. A file that does not exist gives Missing and no lines.
ReadOutcome readYearFile(const QString& path, RecordList& lines, QString* error);

// Replaces the file atomically: either the old content or the new one survives.
FileResult writeYearFile(const QString& path, const RecordList& lines);
