#include "browse/FaultSearch.h"

#include "common/Cp1251.h"

#include <algorithm>
#include <array>

namespace {

// The byte of each character's case-folded form, where Windows-1251 has one.
const std::array<char, 256>& foldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString folded = Cp1251::toText(QByteArrayView(&byte, 1)).toCaseFolded();
            const std::optional<QByteArray> back = Cp1251::fromText(folded);
            t[b] = back && back->size() == 1 ? back->at(0) : byte;
        }
        return t;
    }();
    return table;
}

// Memo breaks are stored as byte 12 (CR) and byte 9 (LF).
constexpr char StoredCr = 12;
constexpr char StoredLf = 9;
// Stands for the field closer in the folded copy; a searched text has none.
constexpr char FoldedCloser = '\n';

// Folds line into out, which has room for it; returns the end of what it wrote.
char* foldInto(QByteArrayView line, char* out)
{
    const std::array<char, 256>& fold = foldTable();
    const char* in = line.data();
    const char* const end = in + line.size();
    while (in < end) {
        const char c = *in++;
        if (c == StoredCr || c == StoredLf) {
            *out++ = ' ';
            if (c == StoredCr && in < end && *in == StoredLf)
                ++in; // a CR LF pair is one break
        } else if (c == FieldCloser) {
            *out++ = FoldedCloser;
        } else {
            *out++ = fold[static_cast<unsigned char>(c)];
        }
    }
    return out;
}

} // namespace

QByteArray foldedForSearch(QByteArrayView line)
{
    QByteArray out(line.size(), Qt::Uninitialized);
    out.truncate(foldInto(line, out.data()) - out.constData());
    return out;
}

std::optional<QByteArray> searchKey(const QString& text)
{
    if (text.isEmpty() || text.contains(QLatin1Char(FieldCloser)))
        return std::nullopt;
    QString spaced = text.toCaseFolded();
    spaced.replace(QLatin1String("\r\n"), QLatin1String(" "));
    spaced.replace(QLatin1Char('\r'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('\n'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const std::optional<QByteArray> bytes = Cp1251::fromText(spaced);
    if (!bytes)
        return std::nullopt;
    return foldedForSearch(*bytes);
}

bool isOpenFault(QByteArrayView line)
{
    return !line.isEmpty() && recordField(line, 4).isEmpty();
}

std::vector<int> openFaults(const RecordList& records)
{
    std::vector<int> found;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (isOpenFault(records.at(i)))
            found.push_back(static_cast<int>(i));
    return found;
}

void FaultSearch::invalidate()
{
    m_built = false;
    m_folded.clear();
    m_starts.clear();
}

std::vector<int> FaultSearch::matches(const RecordList& records, const QString& text)
{
    const std::optional<QByteArray> key = searchKey(text);
    if (!key)
        return {};
    if (!m_built || m_starts.size() != std::size_t(records.size()))
        build(records);
    std::vector<int> found;
    const QByteArrayView folded(m_folded);
    qsizetype from = 0;
    auto line = m_starts.begin();
    for (;;) {
        const qsizetype at = folded.indexOf(*key, from);
        if (at < 0)
            break;
        // The line that holds the match: the last one starting at or before it.
        line = std::upper_bound(line, m_starts.end(), at) - 1;
        found.push_back(static_cast<int>(line - m_starts.begin()));
        ++line;
        if (line == m_starts.end())
            break;
        from = *line;
    }
    return found;
}

void FaultSearch::build(const RecordList& records)
{
    qsizetype total = 0;
    for (const QByteArray& line : records)
        total += line.size() + 1;
    m_folded = QByteArray(total, Qt::Uninitialized);
    m_starts.clear();
    m_starts.reserve(records.size());
    char* out = m_folded.data();
    for (const QByteArray& line : records) {
        m_starts.push_back(out - m_folded.constData());
        out = foldInto(line, out);
        *out++ = FoldedCloser;
    }
    m_folded.truncate(out - m_folded.constData());
    m_built = true;
}
