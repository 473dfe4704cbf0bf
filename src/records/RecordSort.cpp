#include "records/RecordSort.h"

#include "utils/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

struct TextOrder::Impl {
    QCollator collator;
};

TextOrder::TextOrder() : m_impl(new Impl)
{
    m_impl->collator = QCollator(QLocale::system());
    m_impl->collator.setCaseSensitivity(Qt::CaseInsensitive);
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
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_impl->collator.compare(texts[a], texts[b]) < 0;
    });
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
