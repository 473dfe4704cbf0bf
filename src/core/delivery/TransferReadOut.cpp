/*
 * Formats upload progress without keeping state: the caller passes the tag and lastByteCount of
 * one TransferTick into the next call.
 */
#include "delivery/TransferReadOut.h"

#include <algorithm>

QString transferReadOut(qint32 bytesSent, qint32 lastByteCount)
{
    // Wrapping signed 32-bit arithmetic, done unsigned to stay well defined.
    const auto difference = static_cast<quint32>(bytesSent) - static_cast<quint32>(lastByteCount);
    // Doubling turns bytes per 500 ms into bytes per second: 2048 new bytes give 4096.
    const auto rate = static_cast<qint32>(difference * 2u);
    return QStringLiteral("Предадени - ") + QString::number(bytesSent / 1024) +
           QStringLiteral(" kB") + QStringLiteral(" Скорост - ") + QString::number(rate) +
           QStringLiteral(" Bps");
}

TransferTick transferTick(int tag, qint32 lastByteCount, qint32 bytesSent)
{
    if (tag <= 4)
        return {tag + 1, lastByteCount, std::nullopt};
    return {1, bytesSent, transferReadOut(bytesSent, lastByteCount)};
}

int gaugePosition(qint32 bytesSent, int maximum)
{
    // std::clamp needs an upper bound not below the lower one, so a negative maximum counts as 0.
    return std::clamp(bytesSent, 0, std::max(maximum, 0));
}
