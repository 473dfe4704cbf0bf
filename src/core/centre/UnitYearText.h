#pragma once

#include "common/RegularFile.h" // byteSizeText
#include "records/RecordCodec.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The pieces of reading one unit's year file, apart from the folder: the
// text out of an uploaded archive, and the fault lines out of the text.

// A year file's text, or why it could not be had (Bulgarian, one sentence or
// two, without the file's path: the caller names the file).
struct YearText {
    QByteArray text;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// The text of the one entry of an archive held in `archive`, which must be
// named exactly `entryName` and inflate to at most `maxYearBytes`. The entry is
// inflated in pieces into the text and stopped as soon as it is longer than
// it claims, so a lying archive costs no more memory than an honest one.
// `admit`, when given, is asked with the entry's declared size before it is
// inflated: a text it returns refuses the entry with that reason.
YearText inflateYearArchive(QByteArrayView archive, const QString& entryName, qint64 maxYearBytes,
                            const std::function<QString(qint64 declared)>& admit = {});

// The faults of a year file's text, as views into `text`
// (QByteArray::fromRawData: they live only as long as `text`'s bytes, and are
// not NUL-terminated). Lines end as the unit's own reader ends them: at CR,
// LF or CR LF. An empty line is passed over silently; a line with fewer than
// eight field closers or with a NUL byte is not a fault and is counted.
struct FaultLines {
    RecordList lines;
    qsizetype skipped = 0;      // lines that are not faults
    qsizetype firstSkipped = 0; // the first of them, numbered from 1
};
FaultLines splitFaultLines(const QByteArray& text);

// What the "not read" panel says of a file some of whose lines were skipped.
QString skippedLinesText(const FaultLines& lines);
