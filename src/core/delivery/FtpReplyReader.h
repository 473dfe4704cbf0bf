#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One reply of an FTP server: its three-digit code and its lines without
// their line ends.
struct FtpReply {
    int code = 0;
    QList<QByteArray> lines;
};

// Cuts the bytes of an FTP control connection into replies (RFC 959, 4.2).
// A line ends at LF, with or without a CR before it. A reply is one line
// "xyz text", or a multi-line reply opened by "xyz-text" and ended only by a
// line that begins with the same code followed by a space; lines between are
// text, even when they begin with digits. Anything else, and a line or a reply
// beyond the bounds below, is a protocol violation after which the reader
// stays failed.
class FtpReplyReader final {
public:
    static constexpr qsizetype MaxLineLength = 8 * 1024; // bytes, without the line end
    static constexpr int MaxReplyLines = 300;

    void append(QByteArrayView bytes);
    // The next whole reply, or nullopt when none is complete yet or the reader failed.
    std::optional<FtpReply> takeReply();
    bool failed() const { return m_failed; }
    // True when bytes after the last whole reply wait in the reader.
    bool hasPendingBytes() const { return m_inMultiLine || m_pos < m_buffer.size(); }
    void clear();

private:
    std::optional<QByteArray> takeLine();
    void fail();

    QByteArray m_buffer;
    qsizetype m_pos = 0; // start of the bytes not yet cut into lines
    FtpReply m_partial;  // lines of an open multi-line reply
    bool m_inMultiLine = false;
    bool m_failed = false;
};

// RFC 959, 4.2: a code 2yz is a positive completion.
inline bool isPositiveCompletion(int code)
{
    return code >= 200 && code <= 299;
}

// The code of a reply line: three digits, the first of them 1 to 5, followed
// by a space, a hyphen or the end of the line; nullopt for anything else.
std::optional<int> ftpReplyCode(QByteArrayView line);

// RFC 959, 4.1.2 (PASV): the data port that a PASV reply's first line names,
// the first six numbers "h1,h2,h3,h4,p1,p2" after its code, as p1 * 256 + p2.
// nullopt, with why set, when there are no six numbers, one is beyond 255 or
// the port is 0.
std::optional<quint16> passiveReplyPort(QByteArrayView line, QString* why);
