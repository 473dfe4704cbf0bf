// The centre's reading of a unit's archive, past the archive's own checks:
// the input's text is put into a well-formed archive, honest or lying as
// the first two bytes choose, and read back as a folder's archives are.
//   byte 0, bits 0-1: stored, or Deflate at level 1, 6 or 9
//           bits 2-3: the declared size honest, smaller, larger, or 0
//           bit 4: a wrong CRC; bit 5: another entry name; bit 6: a second
//           entry; bit 7: a bound below the text's size
//   byte 1: how far the declared size or the bound is off (1 to 256)
//   the rest: the text
// Properties: an honest archive within the bound gives back the text byte for
// byte, and its faults are the text's; any lie, a name other than the
// year's, a second entry or a text over the bound gives a reason and no text
// (a wrong CRC of an empty entry aside: no byte is read to check it).
#include "centre/UnitYearText.h"

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

const QString EntryName = QStringLiteral("2026abc.dat");

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

QByteArray rawDeflate(QByteArrayView text, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Entry {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    QByteArray data; // as stored
    quint32 declaredSize = 0;
};

// A zip archive of the entries (PKWARE APPNOTE 4.3): each local header and
// its data, then the central directory and its end.
QByteArray archiveOf(const std::vector<Entry>& entries)
{
    QByteArray out;
    std::vector<quint32> offsets;
    const auto header = [&](const Entry& e) {
        put16(out, 20); // version needed
        put16(out, 0);  // flags
        put16(out, e.method);
        put16(out, 0);      // time
        put16(out, 0x5A21); // date: 1 January 2025
        put32(out, e.crc);
        put32(out, quint32(e.data.size()));
        put32(out, e.declaredSize);
        put16(out, quint32(e.name.size()));
        put16(out, 0); // extra field
    };
    for (const Entry& e : entries) {
        offsets.push_back(quint32(out.size()));
        put32(out, 0x04034b50);
        header(e);
        out.append(e.name);
        out.append(e.data);
    }
    const quint32 directory = quint32(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        put32(out, 0x02014b50);
        put16(out, 20); // version made by
        header(entries[i]);
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, offsets[i]);
        out.append(entries[i].name);
    }
    const quint32 directorySize = quint32(out.size()) - directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 choice = data[0];
    const quint32 off = quint32(data[1]) + 1;
    const QByteArrayView text(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);

    Entry entry;
    entry.name = (choice & 0x20 ? QStringLiteral("2026abd.dat") : EntryName).toUtf8();
    static constexpr int Levels[] = {0, 1, 6, 9};
    const int level = Levels[choice & 3];
    entry.method = level == 0 ? 0 : 8;
    entry.data = level == 0 ? text.toByteArray() : rawDeflate(text, level);
    const quint32 crc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), size_t(text.size())));
    entry.crc = choice & 0x10 ? crc ^ 0x5A5A5A5Au : crc;
    const quint32 actual = quint32(text.size());
    switch ((choice >> 2) & 3) {
    case 0:
        entry.declaredSize = actual;
        break;
    case 1:
        entry.declaredSize = actual >= off ? actual - off : 0;
        break;
    case 2:
        entry.declaredSize = actual + off;
        break;
    default:
        entry.declaredSize = 0;
        break;
    }
    std::vector<Entry> entries = {entry};
    if (choice & 0x40) {
        Entry second = entry;
        second.name = "notes.txt";
        entries.push_back(second);
    }
    const qint64 bound = choice & 0x80 ? std::max<qint64>(0, qint64(actual) - off) : 1 << 20;

    const QByteArray archive = archiveOf(entries);
    const YearText year = inflateYearArchive(archive, EntryName, bound);
    const bool honest = entry.declaredSize == actual && entry.crc == crc && !(choice & 0x60) &&
                        qint64(actual) <= bound;
    // Of an empty entry stored as it is, no byte is read whose CRC could be
    // checked: a wrong one may pass, and the text is empty either way.
    const bool crcUnread =
        entry.declaredSize == 0 && actual == 0 && entry.crc != crc && !(choice & 0x60);
    if (honest) {
        if (!year.ok() || year.text != text)
            std::abort();
        const FaultLines lines = splitFaultLines(year.text);
        for (const QByteArray& line : lines.lines)
            if (line.count(FieldCloser) < FieldCount || line.contains('\0'))
                std::abort();
    } else if (crcUnread) {
        if (!year.text.isEmpty() || (!year.ok() && year.problem.isEmpty()))
            std::abort();
    } else if (year.ok() || !year.text.isEmpty() || year.problem.isEmpty()) {
        std::abort();
    }
    return 0;
}
