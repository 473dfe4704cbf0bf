#pragma once
// Fault record lines as the tests write them, and the year files that hold them.
#include "common/Cp1251.h"
#include "records/RecordCodec.h"
#include "records/YearFile.h"

#include <QStringList>

// The Windows-1251 bytes of a text that the code page holds.
inline QByteArray cp1251(const QString& text)
{
    return Cp1251::fromText(text).value();
}

// A record line of eight field texts, missing ones empty, each closed by "^";
// the line breaks (CR LF) of the description, the cause and the note stored
// as the file keeps them, as bytes 12 and 9.
inline QByteArray faultLine(const QStringList& fields)
{
    QByteArray line;
    for (int k = 0; k < FieldCount; ++k) {
        const QByteArray bytes = cp1251(fields.value(k));
        line += (k == 2 || k == 5 || k == 7) ? EncodeLineBreaks(bytes) : bytes;
        line += FieldCloser;
    }
    return line;
}

// The bytes of a year file that holds the lines, each followed by CR LF.
inline QByteArray yearFileOf(const RecordList& lines)
{
    return joinYearFileLines(lines);
}
