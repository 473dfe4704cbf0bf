#include "records/RecordSort.h"

#include "utils/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Under the C locale QCollator compares the UTF-16 code units of both texts
// after simple case folding, but its sort keys are the texts' plain UTF-8,
// which would order "b" before "A". The key made here is what compare()
// looks at: the folded code units, most significant byte first, so that
// keys compared byte by byte order as compare() does.
QByteArray foldedKey(const QString& text)
{
    QByteArray key;
    key.reserve(text.size() * 2);
    const auto appendUnit = [&key](char16_t unit) {
        key.append(static_cast<char>(unit >> 8));
        key.append(static_cast<char>(unit & 0xff));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        code = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(code)) {
            appendUnit(QChar::highSurrogate(code));
            appendUnit(QChar::lowSurrogate(code));
        } else {
            appendUnit(static_cast<char16_t>(code));
        }
    }
    return key;
}

// Sorts the indexes of texts by their keys. compare() puts an empty text
// before every other one, even one whose characters the collation ignores.
template <typename Key, typename KeyOf, typename Less>
std::vector<int> orderByKeys(const QList<QString>& texts, KeyOf keyOf, Less less)
{
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(keyOf(text));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool emptyA = texts[a].isEmpty();
        const bool emptyB = texts[b].isEmpty();
        if (emptyA || emptyB)
            return emptyA && !emptyB;
        return less(keys[a], keys[b]);
    });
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
    if (m_impl->plainLocale) {
        return orderByKeys<QByteArray>(texts, foldedKey, [](const QByteArray& a, const QByteArray& b) {
            return a < b;
        });
    }
    const QCollator& collator = m_impl->collator;
    return orderByKeys<QCollatorSortKey>(
        texts, [&collator](const QString& text) { return collator.sortKey(text); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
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
