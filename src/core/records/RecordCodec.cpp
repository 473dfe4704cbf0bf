#include "records/RecordCodec.h"

#include "common/ExtractField.h"

#include <algorithm>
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

namespace {

// Walks a record line field by field.
class FieldWalk {
public:
    explicit FieldWalk(QByteArrayView line) : m_at(line.data()), m_end(line.data() + line.size()) {}

    // The next field; false at the line's end, or after a last field
    // without its closer, which loses its last character, as ExtractField
    // gives it.
    bool next(QByteArrayView& field)
    {
        if (m_at >= m_end)
            return false;
        const auto* closer =
            static_cast<const char*>(std::memchr(m_at, FieldCloser, size_t(m_end - m_at)));
        if (!closer) {
            field = QByteArrayView(m_at, m_end - 1 - m_at);
            m_at = m_end;
            return false;
        }
        field = QByteArrayView(m_at, closer - m_at);
        m_at = closer + 1;
        return true;
    }

    // A date and a time as the program writes them, "dd.mm.yyyy^hh:mm^",
    // taken where they stand when the closers are there and nowhere else
    // before them: the same two fields that next() would find.
    bool nextMoment(QByteArrayView& date, QByteArrayView& time)
    {
        constexpr qsizetype Date = 10, Time = 5, Moment = Date + 1 + Time + 1;
        if (m_end - m_at < Moment || m_at[Date] != FieldCloser || m_at[Moment - 1] != FieldCloser ||
            std::memchr(m_at, FieldCloser, Date) || std::memchr(m_at + Date + 1, FieldCloser, Time))
            return false;
        date = QByteArrayView(m_at, Date);
        time = QByteArrayView(m_at + Date + 1, Time);
        m_at += Moment;
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace

RecordFieldViews recordFieldViews(QByteArrayView line, int count)
{
    RecordFieldViews fields;
    count = std::clamp(count, 0, FieldCount);
    FieldWalk walk(line);
    // The moments reported (fields 1 and 2) and cleared (4 and 5) have a
    // fixed width: most lines need their closers looked for only in the
    // description and after the cleared time.
    for (int k = 0; k < count; ++k) {
        const bool momentStarts = (k == 0 || k == 3) && k + 1 < count;
        if (momentStarts && walk.nextMoment(fields[k], fields[k + 1])) {
            ++k;
            continue;
        }
        if (!walk.next(fields[k]))
            break;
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
