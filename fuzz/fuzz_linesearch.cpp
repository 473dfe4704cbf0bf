// The search of the record lines themselves against the search of their
// folded copy, on arbitrary lines and texts. The first byte is the length of
// the text; its low bit tells whether the text is read as UTF-8 or as
// Windows-1251. The second byte splits the rest into lines, which are slices
// of the input itself, so that a read past a line's end is caught.
// Property: for the text and each of its beginnings, typed one after
// another, both searches find the same faults.
#include "browse/FaultSearch.h"
#include "browse/LineSearch.h"
#include "common/Cp1251.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const char* const bytes = reinterpret_cast<const char*>(data);
    const qsizetype keySize = std::min<qsizetype>(data[0] >> 1, qsizetype(size) - 2);
    const QByteArrayView keyBytes(bytes + 2, keySize);
    const QString text = data[0] & 1 ? QString::fromUtf8(keyBytes) : Cp1251::toText(keyBytes);
    const char separator = bytes[1];

    RecordList lines;
    const QByteArrayView rest(bytes + 2 + keySize, qsizetype(size) - 2 - keySize);
    for (qsizetype start = 0; start <= rest.size();) {
        qsizetype end = rest.indexOf(separator, start);
        if (end < 0)
            end = rest.size();
        lines.append(QByteArray::fromRawData(rest.data() + start, end - start));
        start = end + 1;
    }

    FaultSearch folded;
    LineSearch search;
    for (qsizetype n = 1; n <= text.size(); ++n)
        if (search.matches(lines, text.left(n)) != folded.matches(lines, text.left(n)))
            std::abort();
    return 0;
}
