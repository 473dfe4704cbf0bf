#include "browse/SearchFold.h"

#include "common/Cp1251.h"
#include "records/RecordCodec.h"

#include <QString>

const std::array<char, 256>& searchFoldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t =
            Cp1251::changedBytes([](const QString& text) { return text.toCaseFolded(); });
        // Memo breaks, and the line breaks that no record line should hold.
        for (const char space : {StoredCr, StoredLf, '\r', '\n'})
            t[static_cast<unsigned char>(space)] = ' ';
        t[static_cast<unsigned char>(FieldCloser)] = FoldedCloser;
        return t;
    }();
    return table;
}
