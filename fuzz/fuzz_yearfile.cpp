// The year file reader and the record codec on arbitrary bytes. The first
// byte sets the size of the pieces the file is read in (1 to 256 bytes), so
// that a line break falls across two pieces at any place; the rest is the
// file, read from the disk by the program's own reader.
// Properties: the file read in pieces gives the lines of the bytes split at
// once, and its stamp counts every byte; written and read again gives the
// same lines; every line keeps its bytes; the codec never fails on a line,
// and the views of its first fields, however many are asked for, are the
// fields ExtractField copies.
#include "common/ExtractField.h"
#include "records/RecordCodec.h"
#include "records/YearFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString& filePath()
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("2026.dat"));
    if (!folder.isValid())
        std::abort();
    return path;
}

RecordList readInPieces(QByteArrayView bytes, qint64 piece)
{
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    file.close();
    RecordList lines;
    YearFileStamp stamp;
    if (readYearFile(filePath(), lines, nullptr, &stamp, piece) != ReadOutcome::Read ||
        stamp.size != bytes.size())
        std::abort();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 piece = qint64(data[0]) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const RecordList lines = splitYearFileLines(bytes);
    if (readInPieces(bytes, piece) != lines)
        std::abort();
    const QByteArray written = joinYearFileLines(lines);
    if (splitYearFileLines(written) != lines || readInPieces(written, piece) != lines)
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
