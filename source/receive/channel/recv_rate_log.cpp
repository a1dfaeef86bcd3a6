/*
 * Sums up packets and bytes by arrival time and traces them once a window has run for more than a
 * second and holds media.
 */
#include "receive/channel/recv_rate_log.h"

#include <climits>

namespace vantu {

namespace {

constexpr uint32_t kWindowMs = 1000;

} // namespace

void CRecvRateLog::UpdateRecvStat(uint32_t ulSSRC, Packet kind, uint32_t ulBytes, uint32_t ulArrivalMs)
{
    Window& window = m_window ? *m_window : m_window.emplace(Window{ulArrivalMs});
    if (kind != Packet::kOther) {
        ++window.ulPackets;
        (kind == Packet::kMedia ? window.ullMediaBytes : window.ullFecBytes) += ulBytes;
    }

    const uint32_t ulInterval = ulArrivalMs - window.ulStartMs;
    // Waiting for media also keeps the byte total, a divisor below, from being zero.
    if (ulInterval <= kWindowMs || window.ullMediaBytes == 0)
        return;

    // Bits per millisecond are kbps: 125000 bytes in 1250 ms give 800.
    const uint64_t ullBytes = window.ullMediaBytes + window.ullFecBytes;
    TraceObj(kTraceInfo, m_channel.pObject,
             "%s, Recv Stat: source_id = %d, packet_num =%4d, recv_rate =%5dkbps, fec_red =%.2f, stat_interval = %d",
             m_channel.szClass, ulSSRC, window.ulPackets, static_cast<uint32_t>(ullBytes * CHAR_BIT / ulInterval),
             static_cast<double>(window.ullFecBytes) / static_cast<double>(ullBytes), ulInterval);
    // The packet that closes a window counts in it and only lends the next its start time.
    window = {ulArrivalMs};
}

} // namespace vantu
