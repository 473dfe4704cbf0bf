// The FTP reply reader and the PASV reply parser on arbitrary bytes from a
// server. The first byte sets the size of the pieces the bytes arrive in.
// Properties: the replies do not depend on how the bytes are cut; every reply
// has a valid code that its first line begins with, stays within the line and
// reply bounds, and a multi-line one ends with its code and a space; a failed
// reader gives nothing more. The PASV parser takes any line, and gives back
// the port of any six numbers it is sent.
#include "delivery/FtpReplyReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    QList<FtpReply> replies;
    bool failed = false;
};

void takeAll(FtpReplyReader& reader, Outcome& outcome)
{
    while (std::optional<FtpReply> reply = reader.takeReply())
        outcome.replies.append(std::move(*reply));
}

Outcome readInPieces(QByteArrayView bytes, qsizetype piece)
{
    FtpReplyReader reader;
    Outcome outcome;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.append(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        takeAll(reader, outcome);
    }
    outcome.failed = reader.failed();
    if (outcome.failed && reader.takeReply())
        std::abort();
    return outcome;
}

void checkReply(const FtpReply& reply)
{
    if (reply.code < 100 || reply.code > 599 || reply.lines.isEmpty() ||
        reply.lines.size() > FtpReplyReader::MaxReplyLines)
        std::abort();
    if (ftpReplyCode(reply.lines.constFirst()) != reply.code)
        std::abort();
    for (const QByteArray& line : reply.lines)
        if (line.size() > FtpReplyReader::MaxLineLength || line.contains('\n'))
            std::abort();
    if (reply.lines.size() > 1) {
        const QByteArray& first = reply.lines.constFirst();
        const QByteArray& last = reply.lines.constLast();
        if (first.size() < 4 || first[3] != '-' ||
            !last.startsWith(QByteArray::number(reply.code)) || (last.size() > 3 && last[3] != ' '))
            std::abort();
    }
    QString why;
    const std::optional<quint16> port = passiveReplyPort(reply.lines.constFirst(), &why);
    if ((port && *port == 0) || (!port && why.isEmpty()))
        std::abort();
}

bool sameReplies(const QList<FtpReply>& a, const QList<FtpReply>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].lines != b[i].lines)
            return false;
    return true;
}

// Six numbers from the bytes, written with or without leading zeros, must
// give their port back.
void checkPassivePort(QByteArrayView bytes)
{
    if (bytes.size() < 7)
        return;
    QByteArray line = "227 Entering Passive Mode (";
    for (int i = 0; i < 6; ++i) {
        const int number = static_cast<quint8>(bytes[i]);
        QByteArray digits = QByteArray::number(number);
        if (bytes[6] & (1 << i))
            digits = digits.rightJustified(3, '0');
        line += digits + (i < 5 ? "," : ")");
    }
    const int expected = static_cast<quint8>(bytes[4]) * 256 + static_cast<quint8>(bytes[5]);
    QString why;
    const std::optional<quint16> port = passiveReplyPort(line, &why);
    if (expected == 0 ? port.has_value() : port != quint16(expected))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const Outcome inPieces = readInPieces(bytes, piece);
    const Outcome whole = readInPieces(bytes, qMax<qsizetype>(bytes.size(), 1));
    if (inPieces.failed != whole.failed || !sameReplies(inPieces.replies, whole.replies))
        std::abort();
    for (const FtpReply& reply : whole.replies)
        checkReply(reply);

    // Any line at all goes to the PASV parser, not only whole replies.
    QString why;
    (void)passiveReplyPort(bytes, &why);
    checkPassivePort(bytes);
    return 0;
}
