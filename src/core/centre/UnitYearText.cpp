#include "centre/UnitYearText.h"

#include "common/LineBreaks.h"
#include "common/ZipArchive.h"

#include <algorithm>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

bool hasPath(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
           name.contains(QLatin1String(".."));
}

QString quoted(const QString& name)
{
    return QStringLiteral("„%1“").arg(name);
}

// No more than a compressed entry can hold: Deflate makes at most 1032 bytes
// of one; a stored entry is its own size. For other methods the buffer starts
// smaller and grows as the text comes.
qint64 likelyInflatedSize(const ZipEntryInfo& entry)
{
    const qint64 compressed = qint64(std::min<quint64>(entry.compressedSize, qint64(1) << 40));
    switch (entry.method) {
    case ZipEntryInfo::Method::Stored:
        return compressed;
    case ZipEntryInfo::Method::Deflated:
        return compressed * 1032 + 1024;
    case ZipEntryInfo::Method::Other:
        break;
    }
    return compressed * 16 + (1 << 16);
}

// Makes the pages of a fresh buffer present in one call rather than one page
// fault at a time as the text is inflated into it: a centre's year is a few
// hundred megabytes of new memory, and a fault per page cost a quarter of
// reading it. Where the system cannot, the pages come one fault at a time.
void makePagesPresent(QByteArray& buffer)
{
#if defined(MADV_POPULATE_WRITE)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(buffer.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(buffer.data()) + uintptr_t(buffer.size())) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(buffer);
#endif
}

YearText failed(const QString& problem)
{
    return {QByteArray(), problem};
}

// Inflates the entry into a buffer that never grows past one byte more than
// the entry declares: that byte tells a lying entry.
YearText inflateEntry(const ZipArchive& zip, const ZipEntryInfo& entry, const QString& entryName)
{
    const qint64 declared = qint64(entry.size);
    const auto damaged = [&] {
        return failed(QStringLiteral("Файлът %1 в архива е повреден и не може да бъде "
                                     "разархивиран.")
                          .arg(quoted(entryName)));
    };
    const std::unique_ptr<ZipEntryReader> file = zip.openEntry(0);
    if (!file->isOpen())
        return damaged();
    QByteArray text(std::min(declared, likelyInflatedSize(entry)) + 1, Qt::Uninitialized);
    makePagesPresent(text);
    qint64 filled = 0;
    bool readFailed = false;
    for (;;) {
        if (filled == text.size()) {
            if (filled > declared)
                break;
            text.resize(std::min(declared + 1, qint64(text.size()) * 2));
            makePagesPresent(text);
        }
        const qint64 got = file->read(text.data() + filled, text.size() - filled);
        if (got < 0) {
            readFailed = true;
            break;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > declared)
        return failed(QStringLiteral("Файлът %1 в архива се разархивира до повече от обявените "
                                     "%2. Архивът е повреден или подправен и не е прочетен.")
                          .arg(quoted(entryName), byteSizeText(declared)));
    if (readFailed || filled != declared)
        return damaged();
    text.resize(filled);
    return {std::move(text), QString()};
}

} // namespace

YearText inflateYearArchive(QByteArrayView archive, const QString& entryName, qint64 maxYearBytes,
                            const std::function<QString(qint64 declared)>& admit)
{
    const ZipArchive zip(archive);
    if (!zip.isOpen())
        return failed(QStringLiteral("Архивът е повреден и не може да бъде прочетен."));
    const qint64 entries = zip.entryCount();
    if (entries <= 0)
        return failed(
            QStringLiteral("Архивът е празен, а трябва да съдържа %1.").arg(quoted(entryName)));
    if (entries > 1)
        return failed(QStringLiteral("Архивът съдържа %1 файла, а трябва да съдържа само %2.")
                          .arg(entries)
                          .arg(quoted(entryName)));
    const std::optional<ZipEntryInfo> entry = zip.entryInfo(0);
    if (!entry)
        return failed(QStringLiteral("Архивът е повреден и не може да бъде прочетен."));
    const QString& name = entry->name;
    if (hasPath(name))
        return failed(QStringLiteral("Файлът %1 в архива има път в името си, а архивът трябва "
                                     "да съдържа само %2.")
                          .arg(quoted(name), quoted(entryName)));
    if (name != entryName)
        return failed(QStringLiteral("Архивът съдържа %1, а трябва да съдържа %2.")
                          .arg(quoted(name), quoted(entryName)));
    if (entry->encrypted)
        return failed(QStringLiteral("Файлът %1 в архива е шифрован и не може да бъде прочетен.")
                          .arg(quoted(name)));
    if (!entry->methodSupported)
        return failed(QStringLiteral("Файлът %1 в архива е компресиран по начин, който "
                                     "програмата не може да разархивира.")
                          .arg(quoted(name)));
    if (entry->size > quint64(maxYearBytes))
        return failed(
            QStringLiteral("Файлът %1 в архива е %2, а годишен файл може да бъде до %3.")
                .arg(quoted(name),
                     byteSizeText(qint64(std::min<quint64>(entry->size, quint64(1) << 62))),
                     byteSizeText(maxYearBytes)));
    if (admit)
        if (const QString refused = admit(qint64(entry->size)); !refused.isEmpty())
            return failed(refused);
    return inflateEntry(zip, *entry, name);
}

namespace {

bool hasAllFieldClosers(const char* at, const char* lineEnd)
{
    for (int closer = 0; closer < FieldCount; ++closer) {
        at = findByte(at, lineEnd, FieldCloser);
        if (at == lineEnd)
            return false;
        ++at;
    }
    return true;
}

} // namespace

FaultLines splitFaultLines(const QByteArray& text)
{
    FaultLines result;
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    // A year file holds no NUL; looked for once in the whole text, and line by
    // line only when there is one.
    const bool mayHoldNul = findByte(begin, end, '\0') != end;
    const auto isFault = [&](const char* at, const char* lineEnd) {
        return hasAllFieldClosers(at, lineEnd) &&
               !(mayHoldNul && findByte(at, lineEnd, '\0') != lineEnd);
    };
    result.lines.reserve(text.size() / 160 + 1);
    qsizetype lineNumber = 0;
    const char* at = begin;
    LineEndFinder lines(end);
    while (at < end) {
        const char* const lineEnd = lines.lineEnd(at);
        ++lineNumber;
        if (lineEnd == at) {
            // an empty line holds nothing to tell
        } else if (isFault(at, lineEnd)) {
            result.lines.append(QByteArray::fromRawData(at, lineEnd - at));
        } else if (result.skipped++ == 0) {
            result.firstSkipped = lineNumber;
        }
        if (lineEnd == end)
            break;
        at = lines.nextLine(lineEnd);
    }
    return result;
}

QString skippedLinesText(const FaultLines& lines)
{
    if (lines.skipped == 1)
        return QStringLiteral("Ред %1 на файла не е повреда и е пропуснат.")
            .arg(lines.firstSkipped);
    return QStringLiteral("%1 реда на файла не са повреди и са пропуснати (първият е ред %2).")
        .arg(lines.skipped)
        .arg(lines.firstSkipped);
}
