#include "records/RecordSort.h"

#include "utils/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Under the C locale QCollator compares the UTF-16 code units of both texts
// after simple case folding, but its sort keys are the texts' plain UTF-8,
// which would order "b" before "A". The key made here orders as compare()
// does: the folded code units, each written the way UTF-8 writes a value
// below 0x10000 (surrogates included), which keeps their order byte by byte
// and gives one byte for ASCII and two for Cyrillic.
class FoldedKeys {
public:
    QByteArray keyOf(const QString& text)
    {
        m_buffer.resize(static_cast<std::size_t>(text.size()) * 3);
        char* out = m_buffer.data();
        const QChar* chars = text.constData();
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t unit = chars[i].unicode();
            if (unit < 0x80) {
                *out++ = static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit);
                continue;
            }
            const bool pair =
                QChar::isHighSurrogate(unit) && i + 1 < size && chars[i + 1].isLowSurrogate();
            if (!pair) {
                put(out, foldedUnit(unit));
                continue;
            }
            const char32_t code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
            const char32_t folded = QChar::toCaseFolded(code);
            // Folding keeps a character in its plane: one unit per unit.
            const char32_t kept = QChar::requiresSurrogates(folded) ? folded : code;
            put(out, QChar::highSurrogate(kept));
            put(out, QChar::lowSurrogate(kept));
            ++i;
        }
        return QByteArray(m_buffer.data(), out - m_buffer.data());
    }

private:
    static char16_t foldedUnit(char16_t unit)
    {
        const char32_t folded = QChar::toCaseFolded(char32_t(unit));
        return QChar::requiresSurrogates(folded) ? unit : static_cast<char16_t>(folded);
    }
    static void put(char*& out, char16_t unit)
    {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            return;
        }
        if (unit < 0x800) {
            *out++ = static_cast<char>(0xc0 | (unit >> 6));
        } else {
            *out++ = static_cast<char>(0xe0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
        }
        *out++ = static_cast<char>(0x80 | (unit & 0x3f));
    }

    std::vector<char> m_buffer;
};

std::vector<int> identityOrder(qsizetype size)
{
    std::vector<int> order(size);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

} // namespace

struct TextOrder::Impl {
    QCollator collator;
    bool plainLocale = false; // C or POSIX: no collation tables
};

TextOrder::TextOrder() : TextOrder(QLocale::system()) {}

TextOrder::TextOrder(const QLocale& locale) : m_impl(new Impl)
{
    m_impl->collator = QCollator(locale);
    m_impl->collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_impl->plainLocale = locale.language() == QLocale::C;
}

TextOrder::~TextOrder()
{
    delete m_impl;
}

int TextOrder::compare(const QString& a, const QString& b) const
{
    return m_impl->collator.compare(a, b);
}

std::vector<int> TextOrder::orderOf(const QList<QString>& texts) const
{
    std::vector<int> order = identityOrder(texts.size());
    if (m_impl->plainLocale) {
        // Each text's key made once; an empty text's key sorts first, as in compare().
        FoldedKeys folding;
        std::vector<QByteArray> keys;
        keys.reserve(texts.size());
        for (const QString& text : texts)
            keys.push_back(folding.keyOf(text));
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
        return order;
    }
    // With collation tables, compare() stops at the first difference and beats
    // making full sort keys of long lines (see bench/sort_bench.cpp).
    const QCollator& collator = m_impl->collator;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });
    return order;
}

RecordList sortedRecords(const RecordList& records)
{
    QList<QString> texts;
    texts.reserve(records.size());
    for (const QByteArray& line : records)
        texts.append(Cp1251::toText(line));
    const std::vector<int> order = TextOrder().orderOf(texts);
    RecordList sorted;
    sorted.reserve(records.size());
    for (int i : order)
        sorted.append(records[i]);
    return sorted;
}
