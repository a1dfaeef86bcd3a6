#pragma once

#include "core/os/lock.h"
#include "core/trace.h"

#include <optional>

namespace vantu {

// Hides, for a while, the pictures that were sent before some moment. For any thread.
class COldFrameSkip
{
public:
    explicit COldFrameSkip(const TraceSite& channel) : m_channel(channel) {}

    void Set(uint32_t ulThreshold, uint32_t ulWindowMs);
    bool Skips(uint32_t ulRtpTimestamp);

private:
    struct Window
    {
        uint32_t ulThreshold;
        uint32_t ulStartMs;
        uint32_t ulLengthMs;
    };

    const TraceSite m_channel;
    CCriticalSection m_cs;
    std::optional<Window> m_window VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
