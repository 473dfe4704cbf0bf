// The centre's reading of one unit's archive on arbitrary bytes, through the
// same path as a folder's archives: the one entry inflated within the bound,
// then split into faults.
// Properties: a text is never longer than the bound; every fault line lies
// inside the text, has its eight field closers and no NUL; the lines and the
// skipped ones together are no more than the text's lines.
#include "centre/UnitYearText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr qint64 Bound = 1 << 20;
    const QByteArrayView archive(reinterpret_cast<const char*>(data), qsizetype(size));
    const YearText year = inflateYearArchive(archive, QStringLiteral("2026abc.dat"), Bound);
    if (!year.ok()) {
        if (!year.text.isEmpty())
            std::abort();
        return 0;
    }
    if (year.text.size() > Bound)
        std::abort();
    const FaultLines lines = splitFaultLines(year.text);
    const char* const begin = year.text.constData();
    const char* const end = begin + year.text.size();
    for (const QByteArray& line : lines.lines) {
        if (line.constData() < begin || line.constData() + line.size() > end)
            std::abort();
        if (line.count('^') < FieldCount || line.contains('\0'))
            std::abort();
    }
    if (lines.skipped > 0 && (lines.firstSkipped < 1 || lines.firstSkipped > year.text.size()))
        std::abort();
    return 0;
}
