#include "browse/FaultSearch.h"

#include "browse/SearchFold.h"

#include "common/Cp1251.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The byte a typed character stands for: its own in Windows-1251, else the
// byte of the character whose upper, lower or folded case it is (Greek Μ and
// μ stand for µ, which has no case of its own in the code page). The typed
// text is never folded on its own: a fold can leave the code page.
const QHash<char16_t, char>& keyTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        QList<QString> characters;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            characters.append(Cp1251::toText(QByteArrayView(&byte, 1)));
            t.insert(characters.back().at(0).unicode(), byte);
        }
        for (int b = 0; b < 256; ++b) {
            const QString& c = characters.at(b);
            for (const QString& other : {c.toUpper(), c.toLower(), c.toCaseFolded()})
                if (other.size() == 1 && !t.contains(other.at(0).unicode()))
                    t.insert(other.at(0).unicode(), char(b));
        }
        return t;
    }();
    return table;
}

// The bytes of a typed text, or nullopt when a character stands for none. A
// character outside the table is tried by its folded form ("ß" as "ss").
std::optional<QByteArray> keyBytes(const QString& text)
{
    const QHash<char16_t, char>& table = keyTable();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (const auto found = table.constFind(c.unicode()); found != table.constEnd()) {
            bytes.append(*found);
            continue;
        }
        const QString folded = QString(c).toCaseFolded();
        if (folded == QString(c))
            return std::nullopt;
        for (const QChar f : folded) {
            const auto found = table.constFind(f.unicode());
            if (found == table.constEnd())
                return std::nullopt;
            bytes.append(*found);
        }
    }
    return bytes;
}

// Folds line into out, which has room for it; returns the end of what it wrote.
char* foldInto(QByteArrayView line, char* out)
{
    const std::array<char, 256>& fold = searchFoldTable();
    const char* in = line.data();
    const char* const end = in + line.size();
    while (in < end) {
        const char c = *in++;
        *out++ = fold[static_cast<unsigned char>(c)];
        if (c == StoredCr && in < end && *in == StoredLf)
            ++in; // a CR LF pair is one break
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
    QString spaced = text;
    spaced.replace(QLatin1String("\r\n"), QLatin1String(" "));
    spaced.replace(QLatin1Char('\r'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('\n'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Folded with the lines' own table, so that text and lines fold alike.
    const std::optional<QByteArray> bytes = keyBytes(spaced);
    if (!bytes)
        return std::nullopt;
    return foldedForSearch(*bytes);
}

bool isOpenFault(QByteArrayView line)
{
    constexpr int ClearedDate = 4;
    return !line.isEmpty() && recordFieldViews(line, ClearedDate)[ClearedDate - 1].isEmpty();
}

std::vector<int> openFaults(const RecordList& records)
{
    std::vector<int> found;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (isOpenFault(records.at(i)))
            found.push_back(static_cast<int>(i));
    return found;
}

// The copy's memory is kept: made again in the same place, it costs no new
// pages of memory.
void FaultSearch::invalidate()
{
    m_built = false;
}

std::vector<int> FaultSearch::matches(const RecordList& records, const QString& text)
{
    const std::optional<QByteArray> key = searchKey(text);
    if (!key)
        return {};
    if (!m_built || m_starts.size() != std::size_t(records.size()))
        build(records);
    std::vector<int> found;
    if (key->size() > m_folded.size())
        return found;
    const char* const base = m_folded.constData();
    const char* const end = base + m_folded.size();
    const qsizetype keySize = key->size();
    // Every match holds the key's rarest byte at the same place: the scan
    // looks for that byte with memchr and compares the key only there.
    const qsizetype anchor = rarestByteAt(*key, m_byteCounts);
    const char anchorByte = key->at(anchor);
    const char* candidate = base + anchor;
    auto line = m_starts.begin();
    while (candidate < end) {
        candidate = static_cast<const char*>(std::memchr(candidate, anchorByte, end - candidate));
        if (!candidate)
            break;
        const char* start = candidate - anchor;
        if (end - start < keySize || std::memcmp(start, key->constData(), keySize) != 0) {
            ++candidate;
            continue;
        }
        // The line that holds the match: the last one starting at or before it.
        line = std::upper_bound(line, m_starts.end(), start - base) - 1;
        found.push_back(static_cast<int>(line - m_starts.begin()));
        ++line;
        if (line == m_starts.end() || *line + anchor >= end - base)
            break;
        candidate = base + *line + anchor;
    }
    return found;
}

void FaultSearch::build(const RecordList& records)
{
    qsizetype total = 0;
    for (const QByteArray& line : records)
        total += line.size() + 1;
    m_folded.resize(total);
    m_starts.clear();
    m_starts.reserve(records.size());
    char* out = m_folded.data();
    for (const QByteArray& line : records) {
        m_starts.push_back(out - m_folded.constData());
        out = foldInto(line, out);
        *out++ = FoldedCloser;
    }
    m_folded.truncate(out - m_folded.constData());
    countBytes();
    m_built = true;
}

// A sample of the folded bytes is enough to tell common bytes from rare ones.
void FaultSearch::countBytes()
{
    constexpr qsizetype SampleStep = 16;
    m_byteCounts.fill(0);
    for (qsizetype i = 0; i < m_folded.size(); i += SampleStep)
        ++m_byteCounts[static_cast<unsigned char>(m_folded.at(i))];
}
