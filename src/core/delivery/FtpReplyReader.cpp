/*
 * Bytes of the control connection gather in m_buffer, takeLine() cuts lines from m_pos onwards,
 * and takeReply() joins them into replies. After an append() the caller should call takeReply()
 * until it gives nullopt, since one piece may hold several replies. An open multi-line reply stays
 * in m_partial between calls and is resumed when more bytes come. A violation discards everything
 * held, and only clear() makes the reader usable again.
 */
#include "delivery/FtpReplyReader.h"

#include <QRegularExpression>

std::optional<int> ftpReplyCode(QByteArrayView line)
{
    if (line.size() < 3)
        return std::nullopt;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (line[0] < '1' || line[0] > '5' || !digit(line[1]) || !digit(line[2]))
        return std::nullopt;
    // A bare "226" is accepted, but a fourth character must be a space or a hyphen, so "2260" is
    // no code.
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
        return std::nullopt;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void FtpReplyReader::append(QByteArrayView bytes)
{
    if (m_failed)
        return;
    // Drop what has been consumed before the buffer grows again.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

void FtpReplyReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_partial = {};
    m_inMultiLine = false;
    m_failed = false;
}

void FtpReplyReader::fail()
{
    m_failed = true;
    m_buffer.clear();
    m_pos = 0;
    m_partial = {};
    m_inMultiLine = false;
}

std::optional<QByteArray> FtpReplyReader::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n', m_pos);
    if (end < 0) {
        // An unfinished line may hold a CR that belongs to its line end.
        if (m_buffer.size() - m_pos > MaxLineLength + 1)
            fail();
        return std::nullopt;
    }
    qsizetype length = end - m_pos;
    // The length test keeps the look back inside this line: for an empty line, end - 1 would be
    // before m_pos.
    if (length > 0 && m_buffer[end - 1] == '\r')
        --length;
    if (length > MaxLineLength) {
        fail();
        return std::nullopt;
    }
    QByteArray line = m_buffer.mid(m_pos, length);
    m_pos = end + 1;
    return line;
}

std::optional<FtpReply> FtpReplyReader::takeReply()
{
    while (!m_failed) {
        std::optional<QByteArray> line = takeLine();
        // Either no whole line is there yet or takeLine() has failed; failed() tells the two
        // apart.
        if (!line)
            return std::nullopt;
        if (!m_inMultiLine) {
            const std::optional<int> code = ftpReplyCode(*line);
            if (!code) {
                fail();
                return std::nullopt;
            }
            m_partial = FtpReply{*code, {*line}};
            if (line->size() > 3 && line->at(3) == '-') {
                m_inMultiLine = true;
                continue;
            }
            return std::exchange(m_partial, FtpReply{});
        }
        if (m_partial.lines.size() >= MaxReplyLines) {
            fail();
            return std::nullopt;
        }
        m_partial.lines.append(*line);
        const QByteArray closer = QByteArray::number(m_partial.code);
        // For code 226, "226 done" and a bare "226" close the reply, while "226-more" and "2261"
        // remain text. The closing line has already been appended and belongs to the reply.
        if (line->startsWith(closer) && (line->size() == 3 || line->at(3) == ' ')) {
            m_inMultiLine = false;
            return std::exchange(m_partial, FtpReply{});
        }
    }
    return std::nullopt;
}

std::optional<quint16> passiveReplyPort(QByteArrayView line, QString* why)
{
    static const QRegularExpression sixNumbers(
        QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    // The code and its separator are skipped first, so their digits cannot be taken for one of the
    // six numbers.
    const QRegularExpressionMatch match = sixNumbers.match(QString::fromLatin1(line).mid(4));
    if (!match.hasMatch()) {
        *why = QStringLiteral("PASV reply without a port");
        return std::nullopt;
    }
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        numbers[i] = match.captured(i + 1).toInt();
        // All six numbers are tested, though only the last two make the port. Within this range
        // the largest result is 255 * 256 + 255 = 65535, which fits quint16; 4 and 1 give 1025.
        if (numbers[i] > 255) {
            *why = QStringLiteral("PASV reply out of range");
            return std::nullopt;
        }
    }
    const quint16 port = static_cast<quint16>(numbers[4] * 256 + numbers[5]);
    if (port == 0) {
        *why = QStringLiteral("PASV reply with port 0");
        return std::nullopt;
    }
    return port;
}
