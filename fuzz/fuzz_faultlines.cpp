// The centre's split of a unit's year text into faults, on arbitrary bytes,
// on its own: any text, not only one that came out of an archive.
// Properties: the faults are the text's lines (the year file's own split,
// at CR, LF or CR LF) that hold eight field closers and no NUL, in order, as
// views into the text; every other non-empty line is counted as skipped, the
// first of them numbered as the year file's split numbers it; the note of
// the skipped lines names that number.
#include "centre/UnitYearText.h"
#include "records/YearFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of its own, so that a view past the text's end is caught.
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const FaultLines split = splitFaultLines(text);

    RecordList faults;
    qsizetype skipped = 0;
    qsizetype firstSkipped = 0;
    const RecordList lines = splitYearFileLines(text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        if (line.isEmpty())
            continue;
        if (line.count(FieldCloser) >= FieldCount && !line.contains('\0'))
            faults.append(line);
        else if (skipped++ == 0)
            firstSkipped = n + 1;
    }
    if (split.lines != faults || split.skipped != skipped)
        std::abort();
    if (skipped > 0 && split.firstSkipped != firstSkipped)
        std::abort();

    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    for (const QByteArray& line : split.lines)
        if (line.constData() < begin || line.constData() + line.size() > end)
            std::abort();
    if (skipped > 0 && !skippedLinesText(split).contains(QString::number(firstSkipped)))
        std::abort();
    return 0;
}
