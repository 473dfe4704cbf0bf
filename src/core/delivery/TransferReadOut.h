#pragma once

#include <QString>
#include <optional>

// The progress of an upload as the window shows it, ticked every 100 ms.
// All counts are signed 32-bit numbers, as the gauge and the read-out use them.

// The read-out: kilobytes sent and the rate over the last 500 ms in bytes per
// second, e.g. "Предадени - 2 kB Скорост - 4096 Bps".
QString transferReadOut(qint32 bytesSent, qint32 lastByteCount);

struct TransferTick {
    int tag = 1;                    // the tick counter, 1 to 5
    qint32 lastByteCount = 0;       // bytes sent at the last read-out
    std::optional<QString> readOut; // a new read-out, every fifth tick
};

// One tick: counts 1, 2, 3, 4, 5 and writes the read-out on the tick that
// finds 5, which starts the count again at 1.
TransferTick transferTick(int tag, qint32 lastByteCount, qint32 bytesSent);

// The gauge's position for the bytes sent, held between 0 and the maximum.
int gaugePosition(qint32 bytesSent, int maximum);
