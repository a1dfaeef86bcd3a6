#pragma once

#include "core/trace.h"

#include <optional>

namespace vantu {

// Traces a channel's packet rate, bit rate and share of FEC about once a second. For one thread.
class CRecvRateLog
{
public:
    enum class Packet
    {
        kMedia,
        kFec,
        kOther, // counts nowhere, but lets time pass
    };

    explicit CRecvRateLog(const TraceSite& channel) : m_channel(channel) {}

    void UpdateRecvStat(uint32_t ulSSRC, Packet kind, uint32_t ulBytes, uint32_t ulArrivalMs);

private:
    struct Window
    {
        uint32_t ulStartMs;
        uint32_t ulPackets = 0;
        uint64_t ullMediaBytes = 0;
        uint64_t ullFecBytes = 0;
    };

    const TraceSite m_channel;
    std::optional<Window> m_window;
};

} // namespace vantu
