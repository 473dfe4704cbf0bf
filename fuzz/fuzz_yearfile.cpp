// The year file reader and the record codec on arbitrary bytes.
// Properties: read, write, read again gives the same lines; every line keeps
// its bytes; the codec never fails on a line, and the views of its first
// fields, however many are asked for, are the fields ExtractField copies.
#include "records/RecordCodec.h"
#include "records/YearFile.h"
#include "common/ExtractField.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RecordList lines = splitYearFileLines(bytes);
    const QByteArray written = joinYearFileLines(lines);
    if (splitYearFileLines(written) != lines)
        std::abort();

    // Every byte that is not a line break is kept, in order.
    QByteArray kept;
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            kept.append(c);
    if (lines.join() != kept)
        std::abort();

    for (const QByteArray& line : lines) {
        if (line.indexOf('^') < 0 && RecordMonth(line) != 0)
            std::abort();
        for (int k = 1; k <= 9; ++k)
            (void)recordField(line, k);
        (void)ExtractField(line, 2, 3, '^');
        for (int count = 0; count <= FieldCount; ++count) {
            const RecordFieldViews fields = recordFieldViews(line, count);
            for (int k = 1; k <= FieldCount; ++k)
                if (fields[k - 1] != (k <= count ? ExtractField(line, k, 1, '^') : QByteArray()))
                    std::abort();
        }
        if (EncodeLineBreaks(DecodeLineBreaks(line)) != line)
            std::abort();
    }
    return 0;
}
