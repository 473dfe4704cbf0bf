#pragma once

#include <QByteArray>
#include <QList>
#include <array>

// The faults of the open year: one record line per fault, as bytes.
using RecordList = QList<QByteArray>;

// A record line has eight fields, each closed by this byte.
inline constexpr char FieldCloser = '^';
inline constexpr int FieldCount = 8;

// Multi-line fields keep their breaks in one line: CR is stored as byte 12, LF as byte 9.
QByteArray EncodeLineBreaks(QByteArrayView text);
QByteArray DecodeLineBreaks(QByteArrayView text);

// Field k (1-based) of a record line.
QByteArray recordField(QByteArrayView line, int k);
// The same field as a view into the line, without a copy.
QByteArrayView recordFieldView(QByteArrayView line, int k);
// Fields 1 to 8 of a record line as views (field k at index k - 1), found in one pass.
// With `count`, only the first `count` fields are looked for; the rest stay empty.
using RecordFieldViews = std::array<QByteArrayView, FieldCount>;
RecordFieldViews recordFieldViews(QByteArrayView line, int count = FieldCount);

// Month 1..12 of the reported date, 0 when there is none.
quint16 RecordMonth(QByteArrayView line);
