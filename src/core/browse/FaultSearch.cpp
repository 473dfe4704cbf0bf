#include "browse/FaultSearch.h"

#include "common/Cp1251.h"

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

} // namespace

QByteArray foldedForSearch(QByteArrayView line)
{
    const std::array<char, 256>& fold = foldTable();
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == StoredCr || c == StoredLf) {
            out.append(' ');
            if (c == StoredCr && i + 1 < line.size() && line[i + 1] == StoredLf)
                ++i; // a CR LF pair is one break
        } else if (c == FieldCloser) {
            out.append(FoldedCloser);
        } else {
            out.append(fold[static_cast<unsigned char>(c)]);
        }
    }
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

void FaultSearch::reset()
{
    m_folded.clear();
    m_built = false;
}

void FaultSearch::appended(QByteArrayView line)
{
    if (m_built)
        m_folded.append(foldedForSearch(line));
}

void FaultSearch::replaced(int index, QByteArrayView line)
{
    if (m_built && index >= 0 && index < m_folded.size())
        m_folded[index] = foldedForSearch(line);
}

void FaultSearch::removed(int index)
{
    if (m_built && index >= 0 && index < m_folded.size())
        m_folded.removeAt(index);
}

std::vector<int> FaultSearch::matches(const RecordList& records, const QString& text)
{
    const std::optional<QByteArray> key = searchKey(text);
    if (!key)
        return {};
    if (!m_built || m_folded.size() != records.size())
        build(records);
    std::vector<int> found;
    for (qsizetype i = 0; i < m_folded.size(); ++i)
        if (m_folded.at(i).contains(*key))
            found.push_back(static_cast<int>(i));
    return found;
}

void FaultSearch::build(const RecordList& records)
{
    m_folded.clear();
    m_folded.reserve(records.size());
    for (const QByteArray& line : records)
        m_folded.append(foldedForSearch(line));
    m_built = true;
}
