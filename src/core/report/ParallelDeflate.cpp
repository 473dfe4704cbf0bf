#include "report/ParallelDeflate.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <zlib.h>

namespace {

// Raw Deflate, as a zip entry holds it: no zlib header or trailer.
constexpr int RawDeflateWindowBits = -15;
constexpr int DefaultMemoryLevel = 8;

} // namespace

ParallelDeflate::ParallelDeflate(int level) : m_level(level)
{
    m_threads.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

ParallelDeflate::~ParallelDeflate()
{
    m_threads.waitForDone();
}

void ParallelDeflate::add(QByteArray data)
{
    const qsizetype behind = 2 * m_threads.maxThreadCount() + 1;
    if (qsizetype(m_pieces.size()) >= behind)
        m_pieces[m_pieces.size() - behind].waitForFinished();
    m_pieces.push_back(QtConcurrent::run(&m_threads, [data = std::move(data), level = m_level] {
        return compress(data, level, false);
    }));
}

ParallelDeflate::Stream ParallelDeflate::finish()
{
    // The last piece is empty and only closes the stream.
    m_pieces.push_back(QtConcurrent::run(
        &m_threads, [level = m_level] { return compress(QByteArray(), level, true); }));
    Stream stream;
    stream.crc = crc32(0, nullptr, 0);
    for (QFuture<Piece>& future : m_pieces) {
        Piece piece = future.result();
        stream.ok = stream.ok && piece.ok;
        stream.crc = crc32_combine(stream.crc, piece.crc, z_off_t(piece.size));
        stream.size += piece.size;
        stream.compressedSize += quint64(piece.compressed.size());
        stream.pieces.push_back(std::move(piece.compressed));
    }
    m_pieces.clear();
    return stream;
}

// Runs on a thread of the pool.
ParallelDeflate::Piece ParallelDeflate::compress(const QByteArray& data, int level, bool last)
{
    Piece piece;
    piece.size = quint64(data.size());
    piece.crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    z_stream z = {};
    if (deflateInit2(&z, level, Z_DEFLATED, RawDeflateWindowBits, DefaultMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return piece;
    // Room for the worst case and the flush's few bytes.
    piece.compressed.resize(qsizetype(deflateBound(&z, uLong(data.size()))) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.compressed.data());
    z.avail_out = uInt(piece.compressed.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A sync flush is complete only if it left room in the buffer.
    piece.ok =
        z.avail_in == 0 && (last ? result == Z_STREAM_END : result == Z_OK && z.avail_out > 0);
    piece.compressed.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return piece;
}
