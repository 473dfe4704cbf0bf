/*
 * Swaps line breaks for storable bytes and back, and cuts a record line into fields at the closer
 * byte. recordFieldView scans from the line's start on every call, while recordFieldViews walks
 * the line once for all fields. No state is kept between calls, and returned views point into the
 * caller's line, so they must not outlive its bytes.
 */
#include "records/RecordCodec.h"

#include "common/ExtractField.h"

#include <cstring>

namespace {
constexpr char StoredCr = 12;
constexpr char StoredLf = 9;
} // namespace

QByteArray EncodeLineBreaks(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    // One byte replaces one byte, so the copy keeps its length and is changed in place.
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

QByteArrayView recordFieldView(QByteArrayView line, int k)
{
    if (k < 1)
        return {};
    // Past the closer of field k - 1.
    qsizetype start = 0;
    for (int closers = 1; closers < k; ++closers) {
        const qsizetype closer = line.indexOf(FieldCloser, start);
        if (closer < 0)
            return {};
        start = closer + 1;
    }
    // In "a^" field 2 would start at 2, the line's size; without this return, end would be 1 and
    // the length negative.
    if (start >= line.size())
        return {};
    const qsizetype closer = line.indexOf(FieldCloser, start);
    // A last field without its closer loses its last character, as ExtractField gives it.
    const qsizetype end = closer >= 0 ? closer : line.size() - 1;
    return line.sliced(start, end - start);
}

RecordFieldViews recordFieldViews(QByteArrayView line)
{
    RecordFieldViews fields;
    const char* start = line.data();
    const char* const end = line.data() + line.size();
    for (QByteArrayView& field : fields) {
        if (start >= end)
            break;
        const auto* closer = static_cast<const char*>(std::memchr(start, FieldCloser, end - start));
        // Fields after an unclosed one stay empty views.
        if (!closer) {
            field = QByteArrayView(start, end - 1 - start);
            break;
        }
        field = QByteArrayView(start, closer - start);
        start = closer + 1;
    }
    return fields;
}

quint16 RecordMonth(QByteArrayView line)
{
    const qsizetype closer = line.indexOf(FieldCloser);
    if (closer < 0)
        return 0;
    quint16 value = 0;
    int points = 0;
    for (char c : line.first(closer)) {
        // Only digits between the first and second point count: "05.11.2023" skips 05, builds 1
        // then 11, and stops before the year.
        if (points == 1 && c >= '0' && c <= '9')
            value = static_cast<quint16>(value * 10 + (c - '0'));
        if (c == '.')
            ++points;
        if (points == 2)
            break;
    }
    return value;
}
