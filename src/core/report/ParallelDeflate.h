#pragma once

#include <QByteArray>
#include <QFuture>
#include <QThreadPool>
#include <QtGlobal>
#include <vector>

// One raw Deflate stream (the data of a zip entry) made of pieces that are
// compressed apart, on threads of its own, while the caller makes the next
// piece. Each piece ends on a byte boundary with a sync flush, so the pieces
// joined in order are one stream that any inflater reads as the pieces
// joined.
class ParallelDeflate final {
public:
    // The stream as it is joined: its pieces in order, the CRC-32 and size of
    // the data before compression, and the compressed size.
    struct Stream {
        std::vector<QByteArray> pieces;
        quint32 crc = 0;
        quint64 size = 0;
        quint64 compressedSize = 0;
        bool ok = true;
    };

    explicit ParallelDeflate(int level);
    // Waits for the pieces still being compressed.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Hands over the next piece of the data. Waits while the compressors are
    // several pieces behind, so that the data never piles up in memory.
    void add(QByteArray data);
    // Waits for every piece and ends the stream.
    Stream finish();

private:
    struct Piece {
        QByteArray compressed;
        quint32 crc = 0;
        quint64 size = 0;
        bool ok = false;
    };
    static Piece compress(const QByteArray& data, int level, bool last);

    int m_level;
    QThreadPool m_threads;
    std::vector<QFuture<Piece>> m_pieces;
};
