// The FTP listing reader (MLSD and NLST listings) and the values of SIZE and
// MDTM replies, on arbitrary bytes from a server.
//   byte 0, bit 0: MLSD facts or NLST names; bit 1: the usual bounds or
//           small ones (3 names, lines of 40 bytes, 200 bytes in all);
//           bits 2-7: the size of the pieces the bytes arrive in (1 to 64)
//   the rest: the listing, and, as the replies' values, each of its lines
// Properties: the listing read in pieces is the listing read at once, unless
// it is over the bound of the whole, where both stop at a bound; nothing past
// a bound is kept; every name kept is a safe one, as it was sent; every size
// is one of eighteen digits at most, and the sum the centre makes of them
// (each within a download's bound) cannot overflow;
// every time is a valid UTC one; a SIZE or MDTM value that is read is
// written back as the same number or time.
#include "common/Cp1251.h"
#include "delivery/FtpClient.h"
#include "delivery/FtpListing.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Reader = FtpListingReader;

bool sameEntries(const QList<FtpListEntry>& a, const QList<FtpListEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].size != b[i].size || a[i].modified != b[i].modified)
            return false;
    return true;
}

void checkEntries(const Reader& reader, const FtpListingLimits& limits)
{
    if (reader.entries().size() > limits.maxNames)
        std::abort();
    // The sizes as the centre counts them towards its progress: each within
    // a download's bound, else nothing.
    constexpr qint64 Bound = FtpClient::DefaultMaxDownloadBytes;
    qint64 counted = 0;
    for (const FtpListEntry& entry : reader.entries()) {
        const std::optional<QByteArray> sent = Cp1251::fromText(entry.name);
        if (!sent || !safeListedName(*sent))
            std::abort();
        if (entry.size) {
            if (*entry.size < 0 || *entry.size > 999999999999999999)
                std::abort();
            if (__builtin_add_overflow(counted, *entry.size <= Bound ? *entry.size : 0, &counted))
                std::abort();
        }
        if (entry.modified && (!entry.modified->isValid() || entry.modified->timeSpec() != Qt::UTC))
            std::abort();
    }
    if (counted > qint64(limits.maxNames) * Bound)
        std::abort();
}

void checkValues(QByteArrayView line)
{
    if (const std::optional<qint64> size = ftpSizeValue(line)) {
        bool ok = false; // leading zeros are allowed: the numbers are compared
        if (*size < 0 || line.toByteArray().toLongLong(&ok) != *size || !ok)
            std::abort();
    }
    if (const std::optional<QDateTime> time = ftpTimeValue(line)) {
        if (!time->isValid() || time->timeSpec() != Qt::UTC)
            std::abort();
        if (time->toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() != line.first(14))
            std::abort();
    }
    const QList<QByteArray> reply = {QByteArray("213 ") + line.toByteArray()};
    const std::optional<QByteArray> value = ftp213Value(213, reply);
    if (!value || *value != line)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Reader::Format format = data[0] & 1 ? Reader::Format::Names : Reader::Format::Facts;
    FtpListingLimits limits;
    if (data[0] & 2)
        limits = {3, 40, 200};
    const qsizetype piece = (data[0] >> 2) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    Reader whole(format, limits);
    whole.append(bytes);
    whole.finish();
    Reader pieces(format, limits);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        pieces.append(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    pieces.finish();

    checkEntries(whole, limits);
    checkEntries(pieces, limits);
    if (bytes.size() > limits.maxTotalBytes) {
        if (whole.fault() != Reader::Fault::TooLarge || !whole.entries().isEmpty() ||
            pieces.fault() == Reader::Fault::None)
            std::abort();
    } else if (whole.fault() != pieces.fault() || whole.dropped() != pieces.dropped() ||
               !sameEntries(whole.entries(), pieces.entries())) {
        std::abort();
    }

    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        checkValues(bytes.sliced(start, end - start));
        start = end + 1;
    }
    return 0;
}
