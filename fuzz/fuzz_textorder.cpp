// The text order's fast sort against the collator on arbitrary Windows-1251
// lines. The first byte chooses the locale; the rest are lines split at LF.
// Property: the order of orderOfLines() (bytes) and of orderOf() (texts) is
// the stable order of compare() on the decoded texts.
#include "common/Cp1251.h"
#include "records/RecordSort.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const TextOrder& orderFor(uint8_t choice)
{
    // Bulgarian, the plain order without collation tables, and two locales
    // with contractions.
    static const std::array<const char*, 4> names = {"bg_BG", "C", "cs_CZ", "da_DK"};
    static std::array<std::unique_ptr<TextOrder>, 4> orders;
    std::unique_ptr<TextOrder>& order = orders[choice % names.size()];
    if (!order)
        order =
            std::make_unique<TextOrder>(QLocale(QString::fromLatin1(names[choice % names.size()])));
    return *order;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TextOrder& order = orderFor(data[0]);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    std::vector<QByteArrayView> lines;
    QList<QString> texts;
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        lines.push_back(bytes.sliced(start, end - start));
        texts.append(Cp1251::toText(lines.back()));
        start = end + 1;
    }

    std::vector<int> expected(lines.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return order.compare(texts[a], texts[b]) < 0; });
    if (order.orderOfLines(lines) != expected)
        std::abort();
    if (order.orderOf(texts) != expected)
        std::abort();
    return 0;
}
