#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What an FTP server tells of the files of a directory: the lines of an MLSD
// listing (RFC 3659, 7) or of an NLST one (RFC 959, 4.1.3), and the replies to
// SIZE and MDTM (RFC 3659, 3 and 4). All of it is outside input: it is read
// within bounds, and a name is kept only when it can be a plain file name.

// One file of a listing. Size and time are known from an MLSD listing that
// gives them, or from SIZE and MDTM.
struct FtpListEntry {
    QString name; // the name's bytes read as Windows-1251, as the client sends them back
    std::optional<qint64> size;
    std::optional<QDateTime> modified; // UTC
};

// The bounds of one listing.
struct FtpListingLimits {
    qsizetype maxNames = 10000;               // names kept
    qsizetype maxLineBytes = 4 * 1024;        // one line, without its line end
    qint64 maxTotalBytes = qint64(16) << 20;  // the whole listing
};

// RFC 3659, 2.3: a time-val "YYYYMMDDHHMMSS" with an optional fraction
// ".s..." of one or more digits, in UTC. Exactly that, with every field in
// its range (seconds 00 to 59); the fraction is kept to the millisecond.
std::optional<QDateTime> ftpTimeValue(QByteArrayView text);

// A size as SIZE or the "size" fact gives it: one to eighteen digits.
std::optional<qint64> ftpSizeValue(QByteArrayView text);

// True for a name that can only be a file of the listed directory: not
// empty, not ".", without a byte below 0x20 or 0x7F, without "/" or "\\",
// without "..".
bool safeListedName(QByteArrayView name);

// Reads the bytes of a listing as they come, line by line (LF, with or
// without CR before it), and keeps the files whose name is safe. Directories
// and other entries that MLSD tells apart are dropped, and so are lines that
// are no entry. Beyond a bound the reader stops with its fault and keeps
// nothing more.
class FtpListingReader final {
public:
    enum class Format {
        Facts, // MLSD: "fact=value;...; name"
        Names, // NLST: one name a line
    };
    enum class Fault {
        None,
        TooManyNames, // more than maxNames names kept
        LineTooLong,  // a line longer than maxLineBytes
        TooLarge,     // more than maxTotalBytes in all
    };

    explicit FtpListingReader(Format format = Format::Facts, const FtpListingLimits& limits = {});

    void append(QByteArrayView bytes);
    // The end of the listing: a last line without a line end is read too.
    void finish();

    Fault fault() const { return m_fault; }
    const QList<FtpListEntry>& entries() const { return m_entries; }
    // Lines that were read and not kept: unsafe names, directories, no entry.
    qsizetype dropped() const { return m_dropped; }

private:
    void takeLine(QByteArrayView line);
    void fail(Fault fault);

    Format m_format;
    FtpListingLimits m_limits;
    QByteArray m_partial; // the bytes of a line whose end has not come yet
    qint64 m_total = 0;
    QList<FtpListEntry> m_entries;
    qsizetype m_dropped = 0;
    Fault m_fault = Fault::None;
};

// The text of a reply 213 to SIZE or MDTM: its first line after "213 ".
// nullopt when the reply is not one line "213 <value>".
std::optional<QByteArray> ftp213Value(int code, const QList<QByteArray>& lines);
