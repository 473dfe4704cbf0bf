/*
 * Builds, at the first call, the table that turns a stored byte into the byte the search compares.
 */
#include "browse/SearchFold.h"

#include "common/Cp1251.h"
#include "records/RecordCodec.h"

#include <QString>

#include <optional>

const std::array<char, 256>& searchFoldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString folded = Cp1251::toText(QByteArrayView(&byte, 1)).toCaseFolded();
            const std::optional<QByteArray> back = Cp1251::fromText(folded);
            // A folded form that does not come back as exactly one byte leaves the byte as it was.
            t[b] = back && back->size() == 1 ? back->at(0) : byte;
        }
        // Memo breaks, and the line breaks that no record line should hold.
        for (const char space : {StoredCr, StoredLf, '\r', '\n'})
            t[static_cast<unsigned char>(space)] = ' ';
        // '\n' itself became a space above, so it cannot pass for a closer.
        t[static_cast<unsigned char>(FieldCloser)] = FoldedCloser;
        return t;
    }();
    return table;
}
