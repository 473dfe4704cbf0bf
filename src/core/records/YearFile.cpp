#include "records/YearFile.h"

#include "common/FileReason.h"
#include "common/HeapReuse.h"
#include "common/LineBreaks.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <utility>
#include <zlib.h>

QString yearFileName(int year, const QString& suffix)
{
    return QString::number(year) + suffix + QStringLiteral(".dat");
}

namespace {

// Splits bytes into lines as they arrive, piece by piece, with the rules of
// splitYearFileLines (a CR LF may arrive split between two pieces).
class LineSplitter final {
public:
    void add(QByteArrayView piece)
    {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        if (m_afterCr && at < end && *at == '\n')
            ++at;
        m_afterCr = false;
        LineEndFinder lines(end);
        while (at < end) {
            const char* const lineEnd = lines.lineEnd(at);
            if (lineEnd == end) {
                m_partial.append(at, end - at);
                return;
            }
            takeLine(QByteArrayView(at, lineEnd));
            // a CR that ends the piece may have its LF at the next one's start
            m_afterCr = *lineEnd == '\r' && lineEnd + 1 == end;
            at = lines.nextLine(lineEnd);
        }
    }

    // The lines, the last one counted even without a break after it.
    RecordList finish()
    {
        if (!m_partial.isEmpty())
            m_lines.append(std::exchange(m_partial, {}));
        return std::move(m_lines);
    }

private:
    void takeLine(QByteArrayView rest)
    {
        if (m_partial.isEmpty()) {
            m_lines.append(rest.toByteArray());
            return;
        }
        m_partial.append(rest);
        m_lines.append(std::exchange(m_partial, {}));
    }

    RecordList m_lines;
    QByteArray m_partial;   // the start of a line that the next piece goes on with
    bool m_afterCr = false; // the last piece ended with a CR: an LF next belongs to it
};

// Written in pieces of the size it is read in.
constexpr qint64 WritePiece = YearFileReadPiece;

// The CRC-32 of the bytes read or written. It only tells a changed file from
// an unchanged one (beside its size and time): no one forges a year file to
// collide with what was read, and a cryptographic hash took a third of the
// time of opening a large year.
class StampHash final {
public:
    void addData(QByteArrayView bytes)
    {
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size()));
    }
    QByteArray result() const { return QByteArray::number(qulonglong(m_crc), 16); }

private:
    uLong m_crc = crc32_z(0L, Z_NULL, 0);
};

} // namespace

bool YearFileStamp::sameAs(const YearFileStamp& other) const
{
    return exists == other.exists && size == other.size && modified == other.modified &&
           hash == other.hash;
}

RecordList splitYearFileLines(QByteArrayView bytes)
{
    LineSplitter splitter;
    splitter.add(bytes);
    return splitter.finish();
}

QByteArray joinYearFileLines(const RecordList& lines)
{
    qsizetype total = 0;
    for (const QByteArray& line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

namespace {

// Whether the bytes end where a writer that is done leaves them: nothing at
// all, a line break, or the field closer that ends a record.
bool endsWhole(char last, qint64 size)
{
    return size == 0 || last == '\r' || last == '\n' || last == '^';
}

QDateTime modifiedTime(const FileState& state)
{
    return QDateTime::fromMSecsSinceEpoch(state.modifiedNs / 1000000);
}

} // namespace

ReadOutcome readYearFile(const QString& path, RecordList& lines, QString* error,
                         YearFileStamp* stamp, qint64 readPiece)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да бъде прочетен: %2").arg(path, reason);
        return ReadOutcome::Failed;
    };
    const auto tooLarge = [&](qint64 size) {
        return fail(QStringLiteral("той е %1, а годишен файл може да бъде до %2")
                        .arg(byteSizeText(size), byteSizeText(MaxYearFileBytes)));
    };
    RegularFileReader file(path);
    if (file.problem() == FileReason::Missing) {
        lines.clear();
        if (stamp)
            *stamp = {};
        return ReadOutcome::Missing;
    }
    if (file.problem())
        return fail(file.problemText());
    // Taken before reading: a write that ends during the read changes it.
    const FileState opened = file.opened();
    if (opened.size > MaxYearFileBytes)
        return tooLarge(opened.size);
    // Each line becomes a block of its own, with a little more than its
    // bytes, and the list of them grows as they come.
    prepareHeapFor(opened.size + opened.size / 2);
    LineSplitter splitter;
    StampHash hash;
    qint64 size = 0;
    char last = 0;
    QByteArray piece(std::max<qint64>(readPiece, 1), Qt::Uninitialized);
    for (;;) {
        const qint64 count = file.read(piece.data(), piece.size());
        if (count < 0)
            return fail(file.errorText());
        if (count == 0)
            break;
        size += count;
        if (size > MaxYearFileBytes)
            return tooLarge(size);
        const QByteArrayView read(piece.constData(), count);
        splitter.add(read);
        hash.addData(read);
        last = read.back();
    }
    lines = splitter.finish();
    if (stamp) {
        *stamp = {true, size, modifiedTime(opened), hash.result(), opened, false};
        stamp->whole = size == opened.size && file.now() == opened && endsWhole(last, size);
    }
    return ReadOutcome::Read;
}

namespace {

// Writes the lines, each followed by CR LF, a piece at a time, and hashes
// what it writes.
bool writeLines(QIODevice& device, const RecordList& lines, StampHash& hash)
{
    QByteArray piece;
    piece.reserve(WritePiece);
    const auto writePiece = [&] {
        hash.addData(piece);
        return device.write(piece) == piece.size();
    };
    for (const QByteArray& line : lines) {
        if (piece.size() + line.size() + 2 > WritePiece && !piece.isEmpty()) {
            if (!writePiece())
                return false;
            piece.resize(0);
        }
        piece.append(line);
        piece.append("\r\n", 2);
    }
    return piece.isEmpty() || writePiece();
}

} // namespace

Outcome writeYearFile(const QString& path, const RecordList& lines, YearFileStamp* stamp,
                      const std::function<bool()>& mayReplace)
{
    const auto fail = [&](const QString& reason) {
        return Outcome::failure(
            QStringLiteral("Файлът „%1“ не може да бъде записан: %2").arg(path, reason));
    };
    if (const std::optional<FileReason> problem = problemBeforeReplacing(path))
        return fail(fileReasonText(*problem));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(fileErrorReason(file.errorString()));
    StampHash hash;
    if (!writeLines(file, lines, hash) || !syncToDisk(file))
        return fail(fileErrorReason(file.errorString()));
    // The new file keeps the time and the identity its bytes were given: the
    // rename changes neither.
    const FileState written = stateOfOpenFile(file);
    if (mayReplace && !mayReplace()) {
        file.cancelWriting();
        return Outcome::failure(QString());
    }
    if (!file.commit())
        return fail(fileErrorReason(file.errorString()));
    if (stamp) {
        const FileState state = written.exists ? written : fileStateOf(path);
        *stamp = {true, state.size, modifiedTime(state), hash.result(), state, true};
    }
    return {};
}
