/*
 * FTP listing bytes enter through append() in pieces of any length and are cut at LF, while
 * m_partial carries an unfinished line over to the next call. takeLine() turns a line into an
 * entry, through factsEntry() for MLSD or directly for NLST, and both ways check the raw name with
 * safeListedName() before it is decoded. finish() must follow the last append(), or a final line
 * without LF is never read. The first fault stops the reading, but entries gathered before it stay
 * available.
 */
#include "delivery/FtpListing.h"

#include "common/Cp1251.h"


namespace {

bool allDigits(QByteArrayView text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Checks nothing itself: callers pass text that allDigits() has accepted, four digits at most, so
// the int cannot overflow.
int number(QByteArrayView digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// RFC 3659, 7.5.1: the type fact; entries of any other type than "file" are
// no files (a directory, the directory itself, its parent, a link...).
bool isFileType(QByteArrayView value)
{
    return value.compare(QByteArrayView("file"), Qt::CaseInsensitive) == 0;
}

// RFC 3659, 7.2: "fact=value;" repeated, one space, then the name. Facts
// whose names we do not use are ignored.
std::optional<FtpListEntry> factsEntry(QByteArrayView line)
{
    // Only the first space separates, so a name may hold spaces: "size=5; a b.txt" gives the facts
    // "size=5;" and the name "a b.txt".
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const QByteArrayView name = line.sliced(space + 1);
    if (!safeListedName(name))
        return std::nullopt;
    FtpListEntry entry;
    entry.name = Cp1251::toText(name);
    QByteArrayView facts = line.first(space);
    while (!facts.isEmpty()) {
        const qsizetype end = facts.indexOf(';');
        const QByteArrayView fact = end < 0 ? facts : facts.first(end);
        facts = end < 0 ? QByteArrayView() : facts.sliced(end + 1);
        if (fact.isEmpty())
            continue;
        const qsizetype equals = fact.indexOf('=');
        // A fact without "=" or with nothing before it rejects the whole line, whereas an empty
        // fact, as in ";;", is merely skipped.
        if (equals <= 0)
            return std::nullopt;
        const QByteArrayView factName = fact.first(equals);
        const QByteArrayView value = fact.sliced(equals + 1);
        // The type is tested only when the server sends it; a line without that fact is kept as a
        // file.
        if (factName.compare(QByteArrayView("type"), Qt::CaseInsensitive) == 0) {
            if (!isFileType(value))
                return std::nullopt;
        } else if (factName.compare(QByteArrayView("size"), Qt::CaseInsensitive) == 0) {
            // A malformed size, like a malformed time below, leaves its field nullopt and does not
            // cost the entry.
            entry.size = ftpSizeValue(value);
        } else if (factName.compare(QByteArrayView("modify"), Qt::CaseInsensitive) == 0) {
            entry.modified = ftpTimeValue(value);
        }
    }
    return entry;
}

} // namespace

std::optional<QDateTime> ftpTimeValue(QByteArrayView text)
{
    constexpr qsizetype Digits = 14; // YYYYMMDDHHMMSS
    if (text.size() < Digits || !allDigits(text.first(Digits)))
        return std::nullopt;
    int milliseconds = 0;
    if (text.size() > Digits) {
        const QByteArrayView fraction = text.sliced(Digits + 1);
        if (text[Digits] != '.' || fraction.isEmpty() || fraction.size() > 9 ||
            !allDigits(fraction))
            return std::nullopt;
        // Two zeros make even a one-digit fraction long enough for three: "5" becomes "500", so
        // 500 ms, and "123456" is cut to 123 ms.
        const QByteArray padded = fraction.toByteArray() + "00";
        milliseconds = number(QByteArrayView(padded).first(3));
    }
    const QDate date(number(text.sliced(0, 4)), number(text.sliced(4, 2)),
                     number(text.sliced(6, 2)));
    const QTime time(number(text.sliced(8, 2)), number(text.sliced(10, 2)),
                     number(text.sliced(12, 2)), milliseconds);
    // Digits alone do not make a date: February 30 or second 60 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<qint64> ftpSizeValue(QByteArrayView text)
{
    // Eighteen digits reach 999999999999999999 at most, which fits qint64, so the loop needs no
    // overflow test.
    if (text.isEmpty() || text.size() > 18 || !allDigits(text))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

bool safeListedName(QByteArrayView name)
{
    if (name.isEmpty() || name == QByteArrayView(".") || name.contains(QByteArrayView("..")))
        return false;
    for (const char c : name) {
        // Letters of Windows-1251 lie above 0x7F; where char is signed they would be negative and
        // fail the test against 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::optional<QByteArray> ftp213Value(int code, const QList<QByteArray>& lines)
{
    if (code != 213 || lines.size() != 1 || !lines.constFirst().startsWith("213 "))
        return std::nullopt;
    return lines.constFirst().mid(4);
}

// --- the reader ----------------------------------------------------------------

FtpListingReader::FtpListingReader(Format format, const FtpListingLimits& limits)
    : m_format(format), m_limits(limits)
{
}

void FtpListingReader::fail(Fault fault)
{
    m_fault = fault;
    m_partial.clear();
}

void FtpListingReader::append(QByteArrayView bytes)
{
    if (m_fault != Fault::None)
        return;
    // Counted before any line is cut, so the piece that crosses the bound is refused whole,
    // including complete lines in it.
    m_total += bytes.size();
    if (m_total > m_limits.maxTotalBytes)
        return fail(Fault::TooLarge);
    while (!bytes.isEmpty() && m_fault == Fault::None) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            // The line goes on in the next bytes; a CR may still belong to its end.
            if (m_partial.size() + bytes.size() > m_limits.maxLineBytes + 1)
                return fail(Fault::LineTooLong);
            m_partial += bytes;
            return;
        }
        const QByteArrayView rest = bytes.first(end);
        if (m_partial.size() + rest.size() > m_limits.maxLineBytes + 1)
            return fail(Fault::LineTooLong);
        if (m_partial.isEmpty()) {
            takeLine(withoutLineEnd(rest));
        } else {
            m_partial += rest;
            // The exchange empties m_partial for the next line, and its temporary lives until
            // takeLine() returns, so the view stays valid. A CR and LF split between two pieces
            // also meet here: "abc\r" and then "\n" give "abc".
            takeLine(withoutLineEnd(std::exchange(m_partial, QByteArray())));
        }
        bytes = bytes.sliced(end + 1);
    }
}

void FtpListingReader::finish()
{
    if (m_fault == Fault::None && !m_partial.isEmpty())
        takeLine(withoutLineEnd(std::exchange(m_partial, QByteArray())));
}

void FtpListingReader::takeLine(QByteArrayView line)
{
    // Catches the line that used the spare byte for something other than CR: 4097 bytes with a
    // limit of 4096.
    if (line.size() > m_limits.maxLineBytes)
        return fail(Fault::LineTooLong);
    if (line.isEmpty())
        return;
    std::optional<FtpListEntry> entry;
    if (m_format == Format::Facts)
        entry = factsEntry(line);
    else if (safeListedName(line))
        entry = FtpListEntry{Cp1251::toText(line), std::nullopt, std::nullopt};
    if (!entry) {
        ++m_dropped;
        return;
    }
    // Tested only for a line that would be kept, so dropped lines do not use up maxNames and
    // exactly maxNames entries are no fault.
    if (m_entries.size() >= m_limits.maxNames)
        return fail(Fault::TooManyNames);
    m_entries.append(std::move(*entry));
}
