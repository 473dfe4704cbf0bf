/*
 * Swaps line breaks in a record's text for stored bytes and back, and picks fields out of a record
 * line. Fields count from 1 and each ends at FieldCloser.
 */
#include "records/RecordCodec.h"

#include "utils/ExtractField.h"

namespace {
// A text must not hold these two bytes itself, since decoding turns each of them into a line
// break.
constexpr char StoredCr = 12;
constexpr char StoredLf = 9;
} // namespace

QByteArray EncodeLineBreaks(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char& c : out) {
        if (c == '\r')
            c = StoredCr;
        else if (c == '\n')
            c = StoredLf;
    }
    return out;
}

QByteArray DecodeLineBreaks(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char& c : out) {
        if (c == StoredLf)
            c = '\n';
        else if (c == StoredCr)
            c = '\r';
    }
    return out;
}

QByteArray recordField(QByteArrayView line, int k)
{
    return ExtractField(line, k, 1, FieldCloser);
}

// The view points into the line's own bytes, which must outlive it; a missing field gives an empty
// view.
QByteArrayView recordFieldView(QByteArrayView line, int k)
{
    if (k < 1)
        return {};
    qsizetype begin = 0;
    // With # as the closer, field 2 of "ab#cd#" begins at 3 and ends before 5.
    for (int passed = 1; passed < k; ++passed) {
        const qsizetype closer = line.indexOf(FieldCloser, begin);
        if (closer < 0)
            return {};
        begin = closer + 1;
    }
    if (begin >= line.size())
        return {};
    // A last field without its closer loses its last byte, as in ExtractField.
    const qsizetype closer = line.indexOf(FieldCloser, begin);
    const qsizetype end = closer >= 0 ? closer : line.size() - 1;
    if (end <= begin)
        return {};
    return line.sliced(begin, end - begin);
}

quint16 RecordMonth(QByteArrayView line)
{
    const qsizetype closer = line.indexOf(FieldCloser);
    if (closer < 0)
        return 0;
    quint16 value = 0;
    int points = 0;
    // Only digits between the first two points count: 15.03.2024 gives 3, and a field without
    // points gives 0.
    for (char c : line.first(closer)) {
        if (points == 1 && c >= '0' && c <= '9')
            value = static_cast<quint16>(value * 10 + (c - '0'));
        if (c == '.')
            ++points;
        if (points == 2)
            break;
    }
    return value;
}
